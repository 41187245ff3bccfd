// Error codes in process, headless: each failure's code and message read
// back with zelGetError (which forgets it) and handed to the error handler,
// with the message the same text as the standard-error line; messages cut
// on a character boundary; a handler that calls the library; and a call
// from another thread, which touches no context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "zel.h"

namespace {

struct Report {
    ZelContext context;
    int32_t code;
    std::string message;
    bool operator==(const Report &other) const {
        return context == other.context && code == other.code && message == other.message;
    }
};
std::ostream &operator<<(std::ostream &out, const Report &report) {
    return out << "{" << report.context << ", " << report.code << ", \"" << report.message << "\"}";
}

std::vector<Report> reports;
void onError(ZelContext context, int32_t code, const char *message) {
    reports.push_back({context, code, message});
}

// What the library wrote on standard error while `run` ran. GoogleTest's
// capture reads a named file back: the web's runtime loses what is written
// to a descriptor moved onto a tmpfile().
std::string standardErrorOf(const std::function<void()> &run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// The last failure of `context`, read (and so forgotten).
Report lastError(ZelContext context) {
    char message[ZEL_ERROR_MAX_MESSAGE + 1];
    const int32_t code = zelGetError(context, message, sizeof message);
    return {context, code, message};
}

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

class Errors : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("ZEL_HEADLESS", "1", 1);
        ASSERT_EQ(zelInitContext(&context), 1);
        ASSERT_EQ(zelErrorCallback(context, onError), 1);
        lastError(0);  // what earlier tests left for context 0
        reports.clear();
    }
    void TearDown() override { zelFreeContext(&context); }
    ZelContext context = 0;
};

TEST_F(Errors, EachFailureIsReadOnceAndHandedToTheHandlerWithItsLine) {
    struct Case {
        const char *what;
        std::function<void(ZelContext)> call;
        bool ownContext;  // else context 0's, with no handler call
        int32_t code;
        std::string message;
        bool alwaysSaid;  // on standard error in every build, else in debug builds only
    };
    ZelImage image = {};
    double time = 0;
    const std::vector<Case> cases = {
        {"bad context", [](ZelContext c) { zelShowWindow(c + 100, 1); }, false,
         ZEL_ERROR_UNKNOWN_CONTEXT, "zelShowWindow ignored: unknown context", false},
        {"bad window id", [](ZelContext c) { zelShowWindow(c, 42); }, true,
         ZEL_ERROR_UNKNOWN_WINDOW, "zelShowWindow ignored: unknown or destroyed window", false},
        {"null address", [&](ZelContext c) { zelGetTime(c, nullptr); }, true,
         ZEL_ERROR_NULL_ARGUMENT, "zelGetTime ignored: unknown context or null address", false},
        {"unknown context with a record", [&](ZelContext c) { zelGetTime(c + 100, &time); }, false,
         ZEL_ERROR_UNKNOWN_CONTEXT, "zelGetTime ignored: unknown context or null address", false},
        {"bad value", [](ZelContext c) { zelInitWindowProperty(c, 0x12345u, 0, 0); }, true,
         ZEL_ERROR_INVALID_VALUE, "zelInitWindowProperty ignored: unknown property code", false},
        {"ignored call", [](ZelContext c) { zelBreakMainLoop(c); }, true, ZEL_ERROR_WRONG_STATE,
         "zelBreakMainLoop ignored: the loop is not running", false},
        {"value cut", [](ZelContext c) { zelInitWindowProperty(c, ZEL_PROPERTY_SIZE, 99999, 10); },
         true, ZEL_ERROR_VALUE_CUT,
         "zelInitWindowProperty: the size 99999 x 10 is cut to 16384 x 10", false},
        {"no context yet",
         [](ZelContext c) {
             ZelContext taken = c;
             zelInitContext(&taken);
         },
         false, ZEL_ERROR_WRONG_STATE,
         "zelInitContext ignored: the context variable does not hold 0", false},
        {"unknown menu", [](ZelContext c) { zelAddMenuEntry(c, 77, "Entry", 1, 0); }, true,
         ZEL_ERROR_INVALID_VALUE, "zelAddMenuEntry ignored: unknown menu id", false},
        {"bad font", [](ZelContext c) { zelLoadFont(c, "no-such-face-zel.ttf", 0, 0, 0); }, true,
         ZEL_ERROR_FONT_NOT_LOADED,
         "font \"no-such-face-zel.ttf\" could not be loaded: mode 0 is not supported (pass 1)",
         true},
        {"file not found",
         [&](ZelContext c) { zelLoadImage(c, &image, ZEL_IMAGE_TGA, "/no/such/zel.tga", 0); }, true,
         ZEL_ERROR_IMAGE_NOT_LOADED, "image \"/no/such/zel.tga\" could not be loaded: no such file",
         true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        reports.clear();
        const std::string said = standardErrorOf([&] { test.call(context); });
        const ZelContext owner = test.ownContext ? context : 0;
        const Report read = lastError(owner);
        EXPECT_EQ(read.code, test.code);
        EXPECT_EQ(read.message, test.message);
        // The message is the line without its "zel: " and line end.
        if (test.alwaysSaid || kDebugBuild)
            EXPECT_EQ(said, "zel: " + read.message + "\n");
        else
            EXPECT_EQ(said, "");  // a release build: the code and the handler alone
        if (test.ownContext)
            EXPECT_EQ(reports, std::vector<Report>({{context, test.code, read.message}}));
        else
            EXPECT_TRUE(reports.empty());
        // Reading forgets it; the other context has nothing either.
        EXPECT_EQ(lastError(owner), (Report{owner, 0, ""}));
        EXPECT_EQ(lastError(test.ownContext ? 0 : context).code, 0);
    }
}

TEST_F(Errors, TheLastFailureIsTheOneKept) {
    zelShowWindow(context, 7);
    zelBreakMainLoop(context);
    EXPECT_EQ(lastError(context).code, ZEL_ERROR_WRONG_STATE);
    EXPECT_EQ(lastError(context).code, 0);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Errors, AMessageIsCutBetweenCharacters) {
    // "é" is two bytes: each size that would end inside one ends before it.
    const std::string path = "/no/such/\xC3\xA9\xC3\xA9\xC3\xA9.tga";
    ZelImage image = {};
    zelLoadImage(context, &image, ZEL_IMAGE_TGA, path.c_str(), 0);
    const std::string whole = lastError(context).message;
    const size_t at = whole.find("\xC3\xA9");
    ASSERT_NE(at, std::string::npos) << whole;
    struct Case {
        int32_t size;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1, ""},
        {int32_t(at + 1), whole.substr(0, at)},      // room for the first byte of é alone
        {int32_t(at + 2), whole.substr(0, at)},      // é needs two bytes and the zero
        {int32_t(at + 3), whole.substr(0, at + 2)},  // room for é
        {int32_t(whole.size()), whole.substr(0, whole.size() - 1)},
        {int32_t(whole.size() + 1), whole},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.size);
        zelLoadImage(context, &image, ZEL_IMAGE_TGA, path.c_str(), 0);
        std::vector<char> message(size_t(test.size) + 1, 'x');
        EXPECT_EQ(zelGetError(context, message.data(), test.size), ZEL_ERROR_IMAGE_NOT_LOADED);
        EXPECT_EQ(std::string(message.data()), test.expected);
        EXPECT_EQ(message[size_t(test.size)], 'x');  // nothing written past size
    }
    // No buffer: the code alone, and the failure is forgotten.
    zelLoadImage(context, &image, ZEL_IMAGE_TGA, path.c_str(), 0);
    EXPECT_EQ(zelGetError(context, nullptr, 0), ZEL_ERROR_IMAGE_NOT_LOADED);
    EXPECT_EQ(zelGetError(context, nullptr, 0), 0);
    char untouched[4] = "abc";
    EXPECT_EQ(zelGetError(context, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
}

TEST_F(Errors, AnUnknownContextIsAnsweredAndNothingIsKept) {
    zelBreakMainLoop(context);
    char message[64];
    EXPECT_EQ(zelGetError(context + 100, message, sizeof message), ZEL_ERROR_UNKNOWN_CONTEXT);
    EXPECT_STREQ(message, "zelGetError ignored: unknown context");
    EXPECT_EQ(lastError(0).code, 0);
    EXPECT_EQ(lastError(context).code, ZEL_ERROR_WRONG_STATE);
}

// A handler that calls the library: it reads the failure it was given, and
// its own failing calls are kept without calling it again.
int handlerCalls = 0;
Report readInHandler;
int32_t freedInHandler = -1;
void onErrorCallingBack(ZelContext context, int32_t, const char *) {
    handlerCalls++;
    readInHandler = lastError(context);
    ZelContext copy = context;
    freedInHandler = zelFreeContext(&copy);  // refused: the handler runs inside a call
    zelShowWindow(context, 99);
}

TEST_F(Errors, AHandlerMayCallTheLibraryWithoutCallingItselfAgain) {
    ASSERT_EQ(zelErrorCallback(context, onErrorCallingBack), 1);
    zelBreakMainLoop(context);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(readInHandler, (Report{context, ZEL_ERROR_WRONG_STATE,
                                     "zelBreakMainLoop ignored: the loop is not running"}));
    EXPECT_EQ(freedInHandler, 0);
    EXPECT_EQ(lastError(context), (Report{context, ZEL_ERROR_UNKNOWN_WINDOW,
                                          "zelShowWindow ignored: unknown or destroyed window"}));
    // The context lives on, and a null handler removes the handler.
    EXPECT_EQ(zelErrorCallback(context, nullptr), 1);
    zelBreakMainLoop(context);
    EXPECT_EQ(handlerCalls, 1);
}

TEST_F(Errors, ACallFromAnotherThreadIsKeptForContextZeroOnly) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "the web build has no threads: std::thread cannot start one";
#endif
    double time = -1;
    int32_t result = -1;
    Report readThere;
    std::thread other([&] {
        result = zelGetTime(context, &time);
        readThere = lastError(0);  // context 0 may be read on any thread
        zelGetTime(context, &time);
    });
    other.join();
    EXPECT_EQ(result, 0);
    const std::string why =
        "zelGetTime ignored: called on a thread other than the one that made the live contexts";
    EXPECT_EQ(readThere, (Report{0, ZEL_ERROR_WRONG_THREAD, why}));
    EXPECT_EQ(lastError(0), (Report{0, ZEL_ERROR_WRONG_THREAD, why}));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(lastError(context).code, 0);
}

}  // namespace
