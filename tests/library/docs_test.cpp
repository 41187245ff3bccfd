// The references in docs/ against the code: every public function of zel.h
// is described in the library reference, every script verb and `call`
// kind the player accepts is described in the harness reference, and the
// reference's table of results is what the calls return.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "run.h"
#include "xserver.h"
#include "zel.h"

using namespace zeltest;

namespace {

// Paths are relative to ZEL_SOURCE_DIR, so the tests parse the text of the files in the source
// tree while they run.
std::string source(const std::string &path) {
    return readFile(std::string(ZEL_SOURCE_DIR) + "/" + path);
}

// The first group of every match of `pattern` in `text`, in order.
std::vector<std::string> matchesInOrder(const std::string &text, const std::string &pattern) {
    // The pattern must contain at least one group, since group 1 is what gets collected. Repeated
    // matches are kept, which lets callers compare whole sequences.
    std::vector<std::string> found;
    // The regex needs a name of its own: sregex_iterator keeps a pointer to it, so it has to
    // outlive the loop. A default-constructed iterator marks the end.
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

// The set drops duplicates and sorts the names; the prefix search over the header's codes in the
// porting test depends on that sorting.
std::set<std::string> matches(const std::string &text, const std::string &pattern) {
    std::vector<std::string> found = matchesInOrder(text, pattern);
    return std::set<std::string>(found.begin(), found.end());
}

// The header's table of contents: the titles listed under "Contents" in its
// opening comment, in order.
std::vector<std::string> headerContents(const std::string &header) {
    std::vector<std::string> titles;
    // A header without the marker gives an empty list, which callers turn into a failure by
    // asserting on its size.
    size_t at = header.find(" * Contents");
    if (at == std::string::npos) return titles;
    // From here on `at` stands on the newline before the line to be read next, so each pass reads
    // from at + 1.
    at = header.find('\n', at);
    // Exactly three spaces must separate the star from the title. A bare " *" line or a deeper
    // indent does not match, and the first line that does not match ends the list.
    std::regex entry(R"(^ \*   (\S.*)$)");
    while (at != std::string::npos) {
        size_t end = header.find('\n', at + 1);
        std::string line = header.substr(at + 1, end - at - 1);
        std::smatch m;
        if (!std::regex_match(line, m, entry)) break;
        titles.push_back(m[1]);
        // On a last line without a newline `end` is npos: substr has then taken the rest of the
        // text, and this assignment ends the loop.
        at = end;
    }
    return titles;
}

// The header's section titles, in order: the first line of each comment
// that opens with a rule of dashes.
std::vector<std::string> headerSections(const std::string &header) {
    // A rule needs at least 20 dashes directly after the comment opener, so ordinary comments and
    // shorter rules are not taken for sections. The title runs to the end of its line, trailing
    // spaces included.
    return matchesInOrder(header, R"(/\* -{20,}\n \* (\S[^\n]*)\n)");
}

// The reference's second-level headings, in order.
std::vector<std::string> referenceSections(const std::string &reference) {
    // The start-of-text alternative admits a heading on the very first line. A space must follow
    // the two hashes, so "###" headings are left out.
    return matchesInOrder(reference, R"((?:^|\n)## ([^\n]+))");
}

// The text of the reference's section `title`, up to the next one.
std::string referenceSection(const std::string &reference, const std::string &title) {
    // The newlines on both sides make the title match a whole heading line, not the beginning of a
    // longer one. A heading on the first line of the text is not found, as no newline precedes it.
    size_t at = reference.find("\n## " + title + "\n");
    if (at == std::string::npos) return std::string();
    // Searching from at + 1 steps past this section's own heading. Subheadings with three hashes
    // do not match "\n## " and stay inside the section.
    size_t end = reference.find("\n## ", at + 1);
    return reference.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The rows of the reference's table of results: "function | case" ->
// the documented result.
std::map<std::string, std::string> documentedResults(const std::string &reference) {
    std::map<std::string, std::string> rows;
    // The table is recognised by its exact heading row; changing a column title in the reference
    // means changing it here too.
    size_t table = reference.find("| call | case | returns |");
    if (table == std::string::npos) return rows;
    // The function cell must be a zel name in backticks. The row of dashes under the heading does
    // not match, so it is skipped without ending the table.
    std::regex row(R"(^\| `(zel\w+)` \| (.+) \| (.+) \|$)");
    size_t at = reference.find('\n', table);
    // The table lasts as long as lines begin with a bar. At the end of the text the compare sees
    // an empty string, which differs from "|", and the loop stops.
    while (at != std::string::npos && reference.compare(at + 1, 1, "|") == 0) {
        size_t end = reference.find('\n', at + 1);
        std::string line = reference.substr(at + 1, end - at - 1);
        std::smatch m;
        // The case cell is kept letter for letter, backticks included: the row for zelFpsDraw
        // before zelFpsInit gets the key "zelFpsDraw | before `zelFpsInit`". If two rows had the
        // same key, the later one would replace the earlier.
        if (std::regex_match(line, m, row)) rows[m[1].str() + " | " + m[2].str()] = m[3];
        at = end;
    }
    return rows;
}

// A headless context with one window whose display handler makes one call
// (given the context) and closes the window: the call runs inside a handler.
int32_t (*callInsideHandler)(ZelContext) = nullptr;
// The display handler receives only a context and a window, so the call to make and its result
// travel through these two namespace variables. They hold one call at a time.
int32_t resultInsideHandler = -1;

// The result is stored before the window goes. Destroying the only window is what lets zelMainLoop
// in fromHandler come to an end.
void onDisplayCall(ZelContext context, int32_t window) {
    resultInsideHandler = callInsideHandler(context);
    zelDestroyWindow(context, window);
}

// `call` is a plain function pointer, so a lambda passed here cannot capture anything.
int32_t fromHandler(int32_t (*call)(ZelContext)) {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "docs", 0, 0, 32, 32);
    zelDisplayCallback(context, onDisplayCall);
    callInsideHandler = call;
    // Resetting the result means that a handler which never ran yields -1 and not the value left
    // by an earlier call.
    resultInsideHandler = -1;
    zelMainLoop(context);
    zelFreeContext(&context);
    return resultInsideHandler;
}

// Runs `call` with a fresh context (freed afterwards).
int64_t withContext(const std::function<int64_t(ZelContext)> &call) {
    // The call runs while the context is alive and its result is a plain number, so nothing
    // returned depends on the context after it is freed. Calls may be nested to have two contexts
    // alive at once.
    ZelContext context = 0;
    zelInitContext(&context);
    int64_t result = call(context);
    zelFreeContext(&context);
    return result;
}

// A screenshot of a fresh window of `context`: a block the context made.
ZelImage screenshotIn(ZelContext context) {
    // The window is left open and the block unreleased: the caller frees the image, or leaves both
    // to the freeing of the context.
    ZelImage image = {};
    zelCreateWindowEx(context, "docs", 0, 0, 16, 16);
    zelScreenShot(context, &image);
    return image;
}

}  // namespace

// The check runs both ways: each documented row needs a call here, and each call needs a row. The
// keys repeat the reference's wording exactly, so rewording a case in docs/library.md means
// changing its key here.
TEST(Docs, TheTableOfResultsIsWhatTheCallsReturn) {
    // This comes before the first context is made, so that the windows the calls open need no
    // display.
    setenv("ZEL_HEADLESS", "1", 1);
    // The entries are stored, not run: a call is made only when its row is found in the reference.
    // The common return type int64_t holds both status results and handles.
    const std::map<std::string, std::function<int64_t()>> calls = {
        {"zelMainLoop | the context has no window (also: no display)",
         [] { return withContext([](ZelContext c) { return int64_t(zelMainLoop(c)); }); }},
        {"zelMainLoop | called from a handler of another context",
         [] {
             // Static storage lets the lambda below use `other` without capturing it, which its
             // conversion to a function pointer requires.
             static ZelContext other = 0;
             zelInitContext(&other);
             // With a window of its own, `other` does not fall under the row for a context that
             // has no window; what remains to decide the result is the call from a foreign
             // handler.
             zelCreateWindowEx(other, "other", 0, 0, 16, 16);
             int32_t result = fromHandler([](ZelContext) { return zelMainLoop(other); });
             zelFreeContext(&other);
             return int64_t(result);
         }},
        {"zelMainLoop | called from a handler of its own context",
         [] { return int64_t(fromHandler(zelMainLoop)); }},
        {"zelBreakMainLoop | the loop is not running (nothing carries over)",
         [] { return withContext([](ZelContext c) { return int64_t(zelBreakMainLoop(c)); }); }},
        {"zelDisplayCallback | a null handler (every registration: the handler is removed)",
         [] {
             return withContext(
                 [](ZelContext c) { return int64_t(zelDisplayCallback(c, nullptr)); });
         }},
        {"zelTimerCallback | a null handler (that timer stops)",
         [] {
             return withContext(
                 [](ZelContext c) { return int64_t(zelTimerCallback(c, 10, 1, 1, nullptr)); });
         }},
        {"zelCreateMenu | a null handler",
         [] {
             return withContext([](ZelContext c) { return int64_t(zelCreateMenu(c, nullptr)); });
         }},
        {"zelFpsDraw | before `zelFpsInit`",
         [] { return withContext([](ZelContext c) { return int64_t(zelFpsDraw(c, 0)); }); }},
        {"zelFpsDraw | mode 1 (only mode 0 exists: count the frame)",
         [] {
             return withContext([](ZelContext c) {
                 // Initialising first keeps this case apart from the row before zelFpsInit, so
                 // that the mode decides the result.
                 zelFpsInit(c);
                 return int64_t(zelFpsDraw(c, 1));
             });
         }},
        {"zelLoadFont | mode 0 (only mode 1 exists; one line on standard error)",
         [] {
             // The capture spans the whole life of the context, so a line printed while it is made
             // or freed counts towards the one line allowed as well.
             testing::internal::CaptureStderr();
             int64_t font = withContext([](ZelContext c) {
                 return int64_t(zelLoadFont(c, "arial.ttf", 0, nullptr, nullptr));
             });
             // Reading the captured text also ends the capture; it must happen before the next
             // call that starts one.
             std::string said = testing::internal::GetCapturedStderr();
             EXPECT_EQ(lines(said).size(), 1u) << said;
             return font;
         }},
        {"zelLoadFont | a name with a directory, naming a font file",
         [] {
             return withContext([](ZelContext c) {
                 return int64_t(zelLoadFont(
                     c, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 1,
                     nullptr, nullptr));
             });
         }},
        {"zelFreeImage | an empty record",
         [] {
             return withContext([](ZelContext c) {
                 ZelImage empty = {};
                 return int64_t(zelFreeImage(c, &empty));
             });
         }},
        {"zelFreeImage | a block made by another context",
         [] {
             return withContext([](ZelContext maker) {
                 ZelImage image = screenshotIn(maker);
                 // The second context lives inside the first one's lifetime, so the maker is still
                 // valid when the foreign free is tried. The result is kept first, and then the
                 // maker releases its own block.
                 int64_t result =
                     withContext([&](ZelContext c) { return int64_t(zelFreeImage(c, &image)); });
                 zelFreeImage(maker, &image);
                 return result;
             });
         }},
        {"zelFreeImage | a block released by `zelFreeContext`",
         [] {
             ZelImage image = {};
             withContext([&](ZelContext maker) {
                 // The record is copied out to the outer variable, so it still carries the block's
                 // address after withContext has freed the maker.
                 image = screenshotIn(maker);
                 return int64_t(image.data != nullptr);
             });
             // Only the address is compared, never the memory behind it. This shows that a
             // screenshot was made, so the case differs from the one with an empty record.
             EXPECT_NE(image.data, nullptr);
             return withContext([&](ZelContext c) { return int64_t(zelFreeImage(c, &image)); });
         }},
        {"zelFreeBufferedFont | an empty record",
         [] {
             return withContext([](ZelContext c) {
                 ZelFontBuffer empty = {};
                 return int64_t(zelFreeBufferedFont(c, &empty));
             });
         }},
        {"zelFreeBufferedFont | a block released by `zelFreeContext`",
         [] {
             ZelFontBuffer text = {};
             ZelContext maker = 0;
             zelInitContext(&maker);
             zelDrawBufferedFont(maker, zelLoadFont(maker, "arial.ttf", 1, nullptr, nullptr), "Hi",
                                 &text);
             // zelFreeContext is given the address of `maker`, so the handle's old value is copied
             // first for the call made afterwards.
             ZelContext stale = maker;
             zelFreeContext(&maker);
             EXPECT_NE(text.pixels, nullptr);
             return int64_t(zelFreeBufferedFont(stale, &text));
         }},
    };
    std::map<std::string, std::string> rows = documentedResults(source("docs/library.md"));
    // Without this check a renamed table would give no rows, and the loop below would pass without
    // testing anything.
    ASSERT_FALSE(rows.empty()) << "the table of results was not found in docs/library.md";
    for (const auto &row : rows) {
        auto call = calls.find(row.first);
        if (call == calls.end()) {
            ADD_FAILURE() << "no call checks the documented row: " << row.first;
            continue;
        }
        int64_t result = call->second();
        // The number of a handle is not fixed, so that cell only asks for a positive result. Any
        // other cell must be the bare decimal text: a result of 0 matches "0" but not "0
        // (ignored)".
        if (row.second == "a handle")
            EXPECT_GT(result, 0) << row.first;
        else
            EXPECT_EQ(std::to_string(result), row.second) << row.first;
    }
    // The other direction: a call whose row was removed or reworded was skipped by the loop above
    // and is reported here.
    for (const auto &call : calls)
        EXPECT_TRUE(rows.count(call.first)) << "the table of results lacks the row: " << call.first;
}

TEST(Docs, EveryPublicFunctionIsInTheLibraryReference) {
    std::string header = source("zel/include/zel.h"), reference = source("docs/library.md");
    // A declaration is picked up when a single word stands between ZEL_API and the function's
    // name. The whitespace may include line breaks.
    std::set<std::string> functions = matches(header, R"(ZEL_API\s+\w+\s+(zel\w+)\s*\()");
    ASSERT_GT(functions.size(), 40u) << "the header's functions were not found";
    // Only the opening backtick is part of the search, so the reference may write the name alone
    // or with its arguments.
    for (const std::string &function : functions)
        EXPECT_NE(reference.find("`" + function), std::string::npos)
            << function << " is not described in docs/library.md";
}

TEST(Docs, EveryScriptVerbIsInTheHarnessReference) {
    std::string language = source("zel/src/harness/script_language.cpp"),
                reference = source("docs/harness.md");
    // The parser's tables of verbs and of `call` kinds.
    auto table = [&](const std::string &name) {
        // The slice runs from the table's name to the first "};" after it. A table that is not
        // found gives an empty string, and the size checks below then fail.
        size_t at = language.find(name + " = {");
        return at == std::string::npos ? std::string()
                                       : language.substr(at, language.find("};", at) - at);
    };
    // The raw string has its own delimiter because the pattern contains a parenthesis followed by
    // a quote, which would otherwise end it.
    std::set<std::string> verbs = matches(table("kVerbs"), R"re(\{"([a-z-]+)", Verb::)re");
    ASSERT_GT(verbs.size(), 10u) << "the parser's verbs were not found";
    // Verbs that the parser compares by hand are not in the table, so they are gathered from the
    // comparisons. The backslash before the last quote keeps the raw string from ending there.
    for (const std::string &verb : matches(language, R"(verb == "([a-z-]+)\")")) verbs.insert(verb);
    // Each count in a set is 0 or 1, so a sum of 2 means that both verbs were found.
    EXPECT_EQ(verbs.count("mouse") + verbs.count("call"), 2u)
        << "the verbs read apart were not found";
    // The space after the verb asks for it in use, followed by its arguments, inside a code span.
    for (const std::string &verb : verbs)
        EXPECT_NE(reference.find("`" + verb + " "), std::string::npos)
            << "the verb " << verb << " is not described in docs/harness.md";
    // Kinds are looked for as a table cell of their own, unlike the verbs.
    std::set<std::string> kinds = matches(table("kCalls"), R"re(\{"([a-z]+)", Verb::)re");
    ASSERT_GT(kinds.size(), 5u);
    for (const std::string &kind : kinds)
        EXPECT_NE(reference.find("| `" + kind + "` |"), std::string::npos)
            << "call " << kind << " is not described in docs/harness.md";
}

TEST(Docs, TheHeadersContentsListItsSectionsInOrder) {
    std::string header = source("zel/include/zel.h");
    std::vector<std::string> contents = headerContents(header), sections = headerSections(header);
    // Two empty lists would compare equal, so both need a minimum size before the comparison means
    // anything.
    ASSERT_GT(contents.size(), 5u) << "the table of contents was not found at the top of zel.h";
    ASSERT_GT(sections.size(), 5u) << "the section headings of zel.h were not found";
    EXPECT_EQ(contents, sections) << "the contents of zel.h and its section headings differ";
}

// One row of the error table: code, name, meaning.
using ErrorRow = std::tuple<int, std::string, std::string>;

// The pattern must give three groups in this order: the number, the name without its prefix, and
// the meaning. For example, X(3, FOO, "bar") becomes (3, "ZEL_ERROR_FOO", "bar"). Being a set, the
// result ignores the order of the rows in the text.
std::set<ErrorRow> errorRows(const std::string &text, const std::regex &row) {
    std::set<ErrorRow> rows;
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
        rows.emplace(std::stoi((*it)[1]), "ZEL_ERROR_" + (*it)[2].str(), (*it)[3]);
    return rows;
}

TEST(Docs, TheErrorTableAndItsDocumentationAgree) {
    // The table in errors.h is the reference point; the library reference and the header's comment
    // must each give the same set, meanings included. The patterns for those two end the meaning
    // on a character that is not a space, so column padding does not count as a difference.
    const std::set<ErrorRow> table = errorRows(
        source("zel/src/errors.h"), std::regex(R"re(X\((\d+), (\w+), "([^"]*)"\))re"));
    ASSERT_GT(table.size(), 10u) << "the table of zel/src/errors.h was not found";
    EXPECT_EQ(errorRows(source("docs/library.md"),
                        std::regex(R"(\| (\d+) \| `ZEL_ERROR_(\w+)` \| ([^|\n]*[^ |\n]) \|)")),
              table)
        << "docs/library.md's table of error codes";
    const std::string header = source("zel/include/zel.h");
    EXPECT_EQ(errorRows(header, std::regex(R"(\n \*   (\d+) +ZEL_ERROR_(\w+) *([^\n]*[^ \n]))")),
              table)
        << "zel.h's table of error codes";
    std::set<ErrorRow> defined;
    // The number must be followed directly by the newline; a define with a trailing comment is not
    // collected.
    const std::regex define(R"(#define ZEL_ERROR_(\w+) (\d+)\n)");
    std::map<std::string, int> numbers;
    for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it)
        numbers["ZEL_ERROR_" + (*it)[1].str()] = std::stoi((*it)[2]);
    // A code without a define compares as -1, which no row can equal because the table's pattern
    // accepts digits only.
    for (const ErrorRow &row : table)
        EXPECT_EQ(numbers.count(std::get<1>(row)) ? numbers[std::get<1>(row)] : -1,
                  std::get<0>(row))
            << std::get<1>(row) << " is not defined with its code in zel.h";
}

TEST(Docs, TheLibraryReferenceFollowsTheHeadersOrder) {
    std::vector<std::string> contents = headerContents(source("zel/include/zel.h")),
                             headings = referenceSections(source("docs/library.md"));
    ASSERT_FALSE(contents.empty());
    // Every section of the header is a section of the reference, in the same
    // order; the reference may have sections of its own in between.
    size_t next = 0;
    // The search for each title starts after the previous one found. With contents A, B and
    // headings A, X, B, finding A sets next to 1, B is then found at index 2, and X is passed
    // over.
    for (const std::string &title : contents) {
        size_t found = next;
        while (found < headings.size() && headings[found] != title) ++found;
        if (found == headings.size()) {
            // The second search covers all headings, only to tell a misplaced section from a
            // missing one in the message.
            bool elsewhere = false;
            for (const std::string &heading : headings) elsewhere |= heading == title;
            ADD_FAILURE() << "docs/library.md "
                          << (elsewhere ? "has the section out of the header's order: "
                                        : "lacks the header's section: ")
                          << title;
            // `next` stays where it was, so one missing title does not make the titles after it
            // fail too.
            continue;
        }
        next = found + 1;
    }
}

TEST(Docs, ThePortingTablesNameOnlyWhatTheHeaderHas) {
    std::string header = source("zel/include/zel.h");
    std::string porting =
        referenceSection(source("docs/library.md"), "Coming from freeglut or GLFW");
    ASSERT_FALSE(porting.empty())
        << "docs/library.md has no section \"Coming from freeglut or GLFW\"";
    EXPECT_NE(porting.find("| freeglut | Zel |"), std::string::npos);
    EXPECT_NE(porting.find("| GLFW | Zel |"), std::string::npos);
    // The types found here are those closing a braced definition, as in "} ZelName;". The loop
    // below adds the plain typedefs of a single word.
    std::set<std::string> functions = matches(header, R"(ZEL_API\s+\w+\s+(zel\w+)\s*\()"),
                          codes = matches(header, R"(#define\s+(ZEL_\w+))"),
                          types = matches(header, R"(\}\s*(Zel\w+)\s*;)");
    for (const std::string &type : matches(header, R"(typedef\s+\w+\s+(Zel\w+)\s*;)"))
        types.insert(type);
    ASSERT_GT(functions.size(), 40u);
    // Matching is case-sensitive, which keeps functions (zel), codes (ZEL_) and types (Zel) apart
    // in the three checks.
    std::set<std::string> named = matches(porting, R"(\b(zel\w+))");
    ASSERT_GT(named.size(), 40u) << "the porting tables name too few calls to have been read";
    for (const std::string &name : named)
        EXPECT_TRUE(functions.count(name))
            << "the porting tables name " << name << ", which zel.h does not declare";
    // A name ending in "_" stands for a family of codes (ZEL_CURSOR_*).
    auto defined = [&](const std::string &name) {
        if (name.back() != '_') return codes.count(name) > 0;
        // In a sorted set the names sharing a prefix stand together, and lower_bound gives the
        // first name not less than the prefix. So if that one does not begin with "ZEL_CURSOR_",
        // no code does.
        auto first = codes.lower_bound(name);
        return first != codes.end() && first->compare(0, name.size(), name) == 0;
    };
    for (const std::string &name : matches(porting, R"(\b(ZEL_\w+))"))
        EXPECT_TRUE(defined(name))
            << "the porting tables name " << name << ", which zel.h does not define";
    // A capital must follow "Zel", so the library's own name in a column heading is not taken for
    // a type.
    for (const std::string &name : matches(porting, R"(\b(Zel[A-Z]\w*))"))
        EXPECT_TRUE(types.count(name))
            << "the porting tables name " << name << ", which zel.h does not define";
}

namespace {

// The rows of the reference's table of context paths: where -> the trace's
// context word, with the code formatting of the where column left out.
std::map<std::string, std::string> documentedContextPaths(const std::string &reference) {
    std::map<std::string, std::string> rows;
    size_t table = reference.find("| where | the OpenGL context | trace |");
    if (table == std::string::npos) return rows;
    std::regex row(R"(^\| (.+?) \| .+ \| `context ([a-z-]+)` \|$)");
    size_t at = reference.find('\n', table);
    while (at != std::string::npos && reference.compare(at + 1, 1, "|") == 0) {
        size_t end = reference.find('\n', at + 1);
        std::string line = reference.substr(at + 1, end - at - 1);
        std::smatch m;
        // Backticks are dropped so that the key equals the plain wording in the header's comment
        // and in the test's own tables.
        if (std::regex_match(line, m, row))
            rows[std::regex_replace(m[1].str(), std::regex("`"), "")] = m[2];
        at = end;
    }
    return rows;
}

// The header's list of context paths: the items under "Context paths",
// where -> the context words the item names.
std::map<std::string, std::set<std::string>> headerContextPaths(const std::string &header) {
    std::map<std::string, std::set<std::string>> items;
    size_t at = header.find(" * Context paths:");
    if (at == std::string::npos) return items;
    // The list ends at the first comment line that holds only the star.
    size_t end = header.find(" *\n", at);
    std::string list = header.substr(at, end - at);
    // One item: " *  - WHERE: text", continued on lines " *    text".
    std::regex item(R"( \*  - ([^:]+): ((?:[^\n]|\n \*    )*))");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), item);
         it != std::sregex_iterator(); ++it) {
        // Wrapped lines are joined with one space, so that where the header breaks its lines does
        // not affect the comparison.
        std::string where = std::regex_replace((*it)[1].str(), std::regex(R"(\n \*\s+)"), " ");
        std::string text = std::regex_replace((*it)[2].str(), std::regex(R"(\n \*\s+)"), " ");
        // A context word counts only when a closing parenthesis follows it. The result is a set so
        // that the test can insist on exactly one word per item.
        items[where] = matches(text, R"(context ([a-z-]+)\))");
    }
    return items;
}

// The context word of the format line of a template run that presents one
// frame, headless or on `server`, with `environment` added.
std::string contextOfRun(const XServer *server,
                         const std::map<std::string, std::string> &environment) {
    RunOptions options;
    options.environment = environment;
    if (server) {
        options.headless = false;
        options.unset = {"ZEL_HEADLESS"};  // the in-process tests set it
        // Set after the caller's variables are copied, so the given server's display wins over any
        // DISPLAY among them.
        options.environment["DISPLAY"] = server->display;
    }
    RunResult run = runProgram(programPath("template"), "frames 1\n", options);
    // Failures come back as text. They contain spaces, which a context word cannot, so the
    // comparison fails and its message shows the reason.
    if (run.exitCode != 0) return "exit " + std::to_string(run.exitCode) + ": " + run.err;
    std::vector<std::string> format = traceLines(run, "format 1 ");
    std::smatch m;
    if (format.empty() || !std::regex_search(format.front(), m, std::regex(" context ([a-z-]+) ")))
        return "no format line";
    return m[1];
}

}  // namespace

// The context paths the header and the reference describe are the ones the
// code names, and each one that this machine can make is what a run there
// reports in the trace's context word.
TEST(Docs, TheContextPathsAreWhatTheTraceReports) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page starts no program and no X server; its path is in the browser section";
#endif
    const std::string header = source("zel/include/zel.h"), reference = source("docs/library.md");
    const std::map<std::string, std::string> documented = documentedContextPaths(reference);
    // A path added to the reference changes this count; it also needs an item in zel.h and a way
    // to make it below.
    ASSERT_EQ(documented.size(), 5u)
        << "the table of context paths was not found in docs/library.md";
    // The names the backends' and the window systems' contextPath give: the
    // X11 part's, the default part's (every other window system's) and the
    // offscreen backend's.
    std::set<std::string> named;
    for (const char *backend : {"zel/src/platform/x11/system.cpp", "zel/src/platform/system.cpp",
                                "zel/src/platform/offscreen/offscreen_platform.cpp"}) {
        const std::string platform = source(backend);
        std::smatch definition;
        ASSERT_TRUE(
            std::regex_search(platform, definition,
                              std::regex(R"re(const char \*(\w+::)?contextPath\([^)]*\) \{)re")))
            << backend;
        const size_t function = size_t(definition.position(0));
        // The body is taken to end at the first closing brace in column one. Every string of
        // lowercase letters and hyphens inside it counts as a path name, so another such literal
        // in contextPath would show up as a difference.
        const size_t end = platform.find("\n}", function);
        for (const std::string &name :
             matches(platform.substr(function, end - function), R"re("([a-z-]+)")re"))
            named.insert(name);
    }
    // Rows may share a context word, so the words are compared as sets and not row by row.
    std::set<std::string> documentedNames;
    for (const auto &row : documented) documentedNames.insert(row.second);
    EXPECT_EQ(documentedNames, named) << "docs/library.md and contextPath name different paths";
    const auto items = headerContextPaths(header);
    for (const auto &row : documented) {
        auto item = items.find(row.first);
        ASSERT_NE(item, items.end()) << "zel.h's context paths lack \"" << row.first << "\"";
        EXPECT_EQ(item->second, std::set<std::string>{row.second}) << row.first;
    }
    // Each documented row was found among the items, so equal sizes mean that the header lists no
    // path beyond them.
    EXPECT_EQ(items.size(), documented.size());

    // How to make each row here; Wayland is not on this machine.
    using Environment = std::map<std::string, std::string>;
    // Each environment in a list is a separate run, and all runs of a row must report the same
    // word. An empty environment is the case with no variables added.
    const std::map<std::string, std::vector<Environment>> x11Runs = {
        {"X11", {{}, {{"SDL_VIDEO_X11_FORCE_EGL", "0"}}, {{"SDL_VIDEO_X11_FORCE_EGL", "1"}}}},
        {"X11 with ZEL_GL=sdl", {{{"ZEL_GL", "sdl"}}}},
        {"X11 with ZEL_GL=sdl where EGL cannot be loaded or SDL_VIDEO_X11_FORCE_EGL=0 is set",
         {{{"ZEL_GL", "sdl"}, {"SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1"}},
          {{"ZEL_GL", "sdl"}, {"SDL_VIDEO_X11_FORCE_EGL", "0"}}}},
    };
    const std::string headless = "headless (ZEL_HEADLESS=1)",
                      wayland = "another window system (Wayland, Windows)";
    // A newly documented path fails here until a way to make it is added. The Wayland row is
    // accepted by name and not run.
    for (const auto &row : documented)
        EXPECT_TRUE(x11Runs.count(row.first) || row.first == headless || row.first == wayland)
            << "the test does not know how to make \"" << row.first << "\"";
    if (documented.count(headless)) {
        EXPECT_EQ(contextOfRun(nullptr, {}), documented.at(headless)) << headless;
    }
    XServer server = startXServer(false);
    ASSERT_FALSE(server.display.empty()) << "Xvfb could not start";
    for (const auto &runs : x11Runs) {
        ASSERT_TRUE(documented.count(runs.first))
            << "docs/library.md lacks \"" << runs.first << "\"";
        for (const Environment &environment : runs.second) {
            // Gathered for the failure message only, to show which of a row's runs differed.
            std::string variables;
            for (const auto &variable : environment)
                variables += " " + variable.first + "=" + variable.second;
            EXPECT_EQ(contextOfRun(&server, environment), documented.at(runs.first))
                << runs.first << " with" << variables;
        }
    }
    stopXServer(server);
}

// What the reference says of multisampling and captures, headless: the
// window has its samples, and a screenshot of a triangle drawn with them
// holds no pixel between the triangle's white and the black around it.
TEST(Docs, MultisamplingDoesNotShowInHeadlessCaptures) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page's capture reads the frame shown, which the browser antialiases";
#endif
    setenv("ZEL_HEADLESS", "1", 1);
    const std::string reference = source("docs/library.md");
    // Ties the test to the sentence it backs: if the reference drops or rewords it, the test stops
    // here.
    ASSERT_NE(reference.find("Multisampling does not show in captures."), std::string::npos);
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's software rasteriser keeps a buffer of a multisampled offscreen
    // frame it has drawn (1 MiB) after the context is gone.
    struct LeakCheckOff {
        // The destructor turns leak checking on again when the test's scope ends, also when an
        // ASSERT returns early. Blocks allocated in between are not reported as leaks.
        LeakCheckOff() { __lsan_disable(); }
        ~LeakCheckOff() { __lsan_enable(); }
    } leakCheckOff;
#endif
    ZelContext context = 0;
    ASSERT_EQ(zelInitContext(&context), 1);
    // The property is set before the window is created, as it describes the buffers the window is
    // to get.
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_MULTISAMPLE, 4, 0), 1);
    ASSERT_NE(zelCreateWindowEx(context, "samples", 0, 0, 64, 64), 0);
    // No loop or handler runs in this test: the OpenGL calls from here on use the context that
    // creating the window left current.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // A driver may give more samples than were asked for, so 4 is a lower bound.
    EXPECT_GE(samples, 4);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_MULTISAMPLE);
    glColor3f(1, 1, 1);
    // The slanted edges cut through pixels, so averaged samples would show as greys. The triangle
    // covers 1.985 of the view's 4 square units, about 2030 of 64 x 64 pixels, which leaves both
    // colours well above the 1000 asked for below.
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -0.7f);
    glVertex2f(-0.9f, 1);
    glEnd();
    ZelImage shot = {};
    ASSERT_EQ(zelScreenShot(context, &shot), 1);
    int white = 0, black = 0, between = 0;
    // Rows are padded to a multiple of four bytes: a width of 64 gives 192 bytes and no padding,
    // while a width of 30 would give 90 bytes padded to 92.
    const int stride = (shot.width * 3 + 3) / 4 * 4;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            // One byte per pixel is enough, because white, black and any blend of them have equal
            // channels.
            const unsigned char value = shot.data[y * stride + x * 3];
            (value == 255 ? white : value == 0 ? black : between)++;
        }
    EXPECT_GT(white, 1000);
    EXPECT_GT(black, 1000);
    EXPECT_EQ(between, 0) << "the driver now resolves samples on read-back: update the reference";
    zelFreeImage(context, &shot);
    zelFreeContext(&context);
}
