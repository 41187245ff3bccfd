// The references in docs/ against the code: every public function of zel.h
// is described in the library reference, and every script verb and `call`
// kind the player accepts is described in the harness reference.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "run.h"

using namespace zeltest;

namespace {

std::string source(const std::string &path) { return readFile(std::string(ZEL_SOURCE_DIR) + "/" + path); }

// Gathers what group 1 captures, so a pattern needs one group; the set drops repeats.
std::set<std::string> matches(const std::string &text, const std::string &pattern) {
    std::set<std::string> found;
    // Needs a name: the iterators keep a pointer to the regex.
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

}  // namespace

TEST(Docs, EveryPublicFunctionIsInTheLibraryReference) {
    std::string header = source("zel/include/zel.h"), reference = source("docs/library.md");
    // Finds ZEL_API, a one-word return type, then the name before its parenthesis.
    std::set<std::string> functions = matches(header, R"(ZEL_API\s+\w+\s+(zel\w+)\s*\()");
    // An empty set would let the loop below pass without checking anything.
    ASSERT_GT(functions.size(), 40u) << "the header's functions were not found";
    for (const std::string &function : functions)
        EXPECT_NE(reference.find("`" + function), std::string::npos)
            << function << " is not described in docs/library.md";
}

TEST(Docs, EveryScriptVerbIsInTheHarnessReference) {
    std::string language = source("zel/src/harness/script_language.cpp"),
                reference = source("docs/harness.md");
    // The parser's tables of verbs and of `call` kinds.
    auto table = [&](const std::string &name) {
        size_t at = language.find(name + " = {");
        // Cuts at the first closing brace with a semicolon; a missing table gives an empty string,
        // which the size checks below turn into a failure.
        return at == std::string::npos ? std::string() : language.substr(at, language.find("};", at) - at);
    };
    // The re delimiter lets the pattern contain a parenthesis followed by a quote.
    std::set<std::string> verbs = matches(table("kVerbs"), R"re(\{"([a-z-]+)", Verb::)re");
    ASSERT_GT(verbs.size(), 10u) << "the parser's verbs were not found";
    // Adds verbs compared outside the table; the backslash keeps the raw string from ending at the
    // group's parenthesis.
    for (const std::string &verb : matches(language, R"(verb == "([a-z-]+)\")")) verbs.insert(verb);
    // Each count is 0 or 1, so 2 means both.
    EXPECT_EQ(verbs.count("mouse") + verbs.count("call"), 2u) << "the verbs read apart were not found";
    // The space after the verb stops a longer verb from matching.
    for (const std::string &verb : verbs)
        EXPECT_NE(reference.find("`" + verb + " "), std::string::npos)
            << "the verb " << verb << " is not described in docs/harness.md";
    std::set<std::string> kinds = matches(table("kCalls"), R"re(\{"([a-z]+)", Verb::)re");
    ASSERT_GT(kinds.size(), 5u);
    for (const std::string &kind : kinds)
        EXPECT_NE(reference.find("| `" + kind + "` |"), std::string::npos)
            << "call " << kind << " is not described in docs/harness.md";
}
