// Files dropped on a window's canvas. A page gets a dropped file's bytes,
// not a path: the page writes each into the in-memory file system, in a
// folder of its own a drop under kDropFolder (so that two files of one name
// stay apart), and the program hears the paths as on the desktops, one
// call a file in the order dropped, on the loop's next turn. A file is
// there whole before its path is told: one that cannot be read (a dropped
// folder) is left out.
#include <emscripten.h>

#include <string>

#include "web_platform.h"

namespace zel::platform {

namespace {

// The page's side: the canvas takes drops (and the page keeps a file
// dropped beside a canvas from replacing the program with the file).
// Module.zelDrops holds the finished drops' paths, by window, until the
// loop takes them.
EM_JS(void, zel_web_listen_for_drops, (int id, const char *folder), {
    var root = UTF8ToString(folder);
    if (!Module.zelDrops) {
        Module.zelDrops = [];
        Module.zelDropCount = 0;
        var keep = function(e) {
            if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0)
                e.preventDefault();
        };
        window.addEventListener('dragover', keep);
        window.addEventListener('drop', keep);
    }
    var canvas = document.getElementById('zel-canvas-' + id);
    if (!canvas) return;
    canvas.addEventListener(
        'dragover', function(e) {
            e.preventDefault();
            if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
        });
    canvas.addEventListener(
        'drop', function(e) {
            e.preventDefault();
            e.stopPropagation();
            var files = e.dataTransfer ? Array.prototype.slice.call(e.dataTransfer.files) : [];
            if (!files.length) return;
            var folder = root + '/' + (++Module.zelDropCount);
            // The page's name of the file as one name of the folder.
            var nameOf = function(file) {
                var name =
                    String(file.name).split('/').join('_').split(String.fromCharCode(0)).join('_');
                return name == "" || name == '.' || name == '..' ? 'file' : name;
            };
            Promise
                .all(files.map(function(file) {
                    return file.arrayBuffer().then(
                        function(bytes) { return bytes; }, function() { return null; });
                }))
                .then(function(contents) {
                    var paths = [];
                    try {
                        FS.mkdirTree(folder);
                    } catch (error) {
                        // The program made a file where the folder goes:
                        // the drop has no place to land.
                        console.error('zel: the dropped files could not be kept: ' + folder +
                                      ' cannot be made');
                        return;
                    }
                    contents.forEach(function(bytes, i) {
                        if (!bytes) return;
                        // Two files of one name in one drop: the second is "NAME (2)".
                        var name = nameOf(files[i]), dot = name.lastIndexOf('.');
                        var path = folder + '/' + name;
                        for (var n = 2; paths.indexOf(path) >= 0; ++n)
                            path = folder + '/' +
                                   (dot > 0 ? name.slice(0, dot) + ' (' + n + ')' + name.slice(dot)
                                            : name + ' (' + n + ')');
                        try {
                            FS.writeFile(path, new Uint8Array(bytes));
                            paths.push(path);
                        } catch (error) {
                            try {
                                FS.unlink(path);
                            } catch (ignored) {
                            }
                        }
                    });
                    if (paths.length) Module.zelDrops.push({window : id, paths : paths});
                });
        });
});

// The next dropped path's UTF-8 size with its zero byte and its window,
// or 0 when none waits.
EM_JS(int, zel_web_next_drop_size, (int *windowId), {
    var drop = Module.zelDrops && Module.zelDrops[0];
    if (!drop) return 0;
    HEAP32[windowId >> 2] = drop.window;
    return lengthBytesUTF8(drop.paths[0]) + 1;
});

EM_JS(void, zel_web_take_drop, (char *buffer, int size), {
    var drop = Module.zelDrops[0];
    stringToUTF8(drop.paths.shift(), buffer, size);
    if (!drop.paths.length) Module.zelDrops.shift();
});

constexpr const char *kDropFolder = "/dropped";

}  // namespace

namespace web {

void listenForDrops(NativeWindow *window) {
    zel_web_listen_for_drops(window->id, kDropFolder);
}

bool dropsPending() {
    int windowId = 0;
    return zel_web_next_drop_size(&windowId) > 0;
}

bool dispatchDrops() {
    bool any = false;
    int windowId = 0;
    while (const int size = zel_web_next_drop_size(&windowId)) {
        std::string path(size_t(size), '\0');
        zel_web_take_drop(path.data(), size);
        path.resize(size_t(size - 1));
        any = true;
        // A window closed since the drop hears nothing of it.
        if (NativeWindow *window = windowById(windowId)) inputDrop(window->owner, path.c_str());
    }
    return any;
}

}  // namespace web

}  // namespace zel::platform
