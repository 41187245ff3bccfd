/* What the three contestants of the browser frame benchmark share: the
 * clock, the batches and how a page hands its figures and its picture to
 * the runner (run_bench.py). C, so that the C peers include it too.
 *
 * A batch is drawn inside one animation frame: a 1x1 glReadPixels first
 * (what was queued before is done), kFramesPerBatch frames, a 1x1
 * glReadPixels again, the time between the two reads over the frames. The
 * browser's pacing (one frame per animation frame, vsync) is outside the
 * clock; the drawing and the GPU process's work are inside it. */
#ifndef BENCH_WEB_H
#define BENCH_WEB_H

#include <emscripten.h>

enum { kFramesPerBatch = 50, kWarmupBatches = 4, kTimedBatches = 16 };

/* The JavaScript below is not C: */
/* clang-format off */
/* The scene the page's URL names: ?scene=text for the text blocks, the
 * turning cube otherwise. */
EM_JS(int, bench_scene_is_text, (void), {
    return new URLSearchParams(window.location.search).get('scene') == 'text' ? 1 : 0;
});

EM_JS(double, bench_now, (void), { return performance.now(); });

/* The per-batch milliseconds a frame, on one console line the runner reads:
 * "bench-web ms NAME V1 V2 ...". */
EM_JS(void, bench_report, (const char *name, const double *ms, int count), {
    var values = [];
    for (var i = 0; i < count; ++i) values.push(HEAPF64[(ms >> 3) + i].toFixed(4));
    console.log('bench-web ms ' + UTF8ToString(name) + ' ' + values.join(' '));
});

/* The picture of the frame drawn last (RGBA rows, bottom row first, as
 * glReadPixels gives them), for the runner to compare the contestants. */
EM_JS(void, bench_publish, (const unsigned char *rgba, int width, int height), {
    var bytes = HEAPU8.subarray(rgba, rgba + width * height * 4);
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    window.benchPicture = {width: width, height: height, rgba: btoa(text)};
    console.log('bench-web done');
});
/* clang-format on */

/* The batches of one page. */
typedef struct {
    int batches;
    double ms[kTimedBatches];
} BenchClock;

/* Draws one batch with `frame` (one whole frame each call) and `fence`
 * (a 1x1 glReadPixels); returns 1 once every timed batch is in. */
static inline int bench_batch(BenchClock *clock, void (*frame)(void), void (*fence)(void)) {
    fence();
    double start = bench_now();
    for (int i = 0; i < kFramesPerBatch; ++i) frame();
    fence();
    double perFrame = (bench_now() - start) / kFramesPerBatch;
    if (clock->batches >= kWarmupBatches) clock->ms[clock->batches - kWarmupBatches] = perFrame;
    clock->batches++;
    return clock->batches >= kWarmupBatches + kTimedBatches;
}

#endif
