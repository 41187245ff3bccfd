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

std::set<std::string> matches(const std::string &text, const std::string &pattern) {
    std::set<std::string> found;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

}  // namespace

TEST(Docs, EveryPublicFunctionIsInTheLibraryReference) {
    std::string header = source("zel/include/zel.h"), reference = source("docs/library.md");
    std::set<std::string> functions = matches(header, R"(ZEL_API\s+\w+\s+(zel\w+)\s*\()");
    ASSERT_GT(functions.size(), 40u) << "the header's functions were not found";
    for (const std::string &function : functions)
        EXPECT_NE(reference.find("`" + function), std::string::npos)
            << function << " is not described in docs/library.md";
}

TEST(Docs, EveryScriptVerbIsInTheHarnessReference) {
    std::string player = source("zel/src/harness/script.cpp"), reference = source("docs/harness.md");
    std::set<std::string> verbs = matches(player, R"(verb == "([a-z-]+)\")");
    ASSERT_GT(verbs.size(), 10u) << "the player's verbs were not found";
    for (const std::string &verb : verbs)
        EXPECT_NE(reference.find("`" + verb + " "), std::string::npos)
            << "the verb " << verb << " is not described in docs/harness.md";
    // The handler kinds of `call`, from the player's table of them.
    size_t table = player.find("kCallArity");
    ASSERT_NE(table, std::string::npos);
    std::set<std::string> kinds =
        matches(player.substr(table, player.find("};", table) - table), R"(\{"([a-z]+)\",)");
    ASSERT_GT(kinds.size(), 5u);
    for (const std::string &kind : kinds)
        EXPECT_NE(reference.find("| `" + kind + "` |"), std::string::npos)
            << "call " << kind << " is not described in docs/harness.md";
}
