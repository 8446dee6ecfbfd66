// The register-script parser's fuzz corpus through the fuzz target's
// driver: every file, every prefix of it and one-byte changes of it, each
// of which the driver checks (a broken rule stops the process).
#include <gtest/gtest.h>

#include <vector>

#include "corpus_files.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/register_script_inputs.cpp"

namespace {

TEST(RegisterScriptCorpus, EveryInputAndItsVariantsKeepTheParsersRules)
{
    const uint8_t replacements[] = {'\n', ' ', '#', '0', 'x', 'z', 0};
    corpusfiles::ForEachInput("register_script", [&](const std::filesystem::path &, const std::vector<uint8_t> &bytes) {
        for (size_t length = 1; length <= bytes.size(); length++) {
            BroxExerciseRegisterScriptInput(bytes.data(), length);
        }
        for (size_t at = 0; at < bytes.size(); at++) {
            for (uint8_t replacement : replacements) {
                std::vector<uint8_t> changed = bytes;
                changed[at] = replacement;
                BroxExerciseRegisterScriptInput(changed.data(), changed.size());
            }
        }
    });
}

// The seeds hold what they are named for: a clean script, every memory
// kind, and a refusal at the third line.
TEST(RegisterScriptCorpus, TheSeedsParseAsNamed)
{
    const struct {
        const char *File;
        KEP_STATUS Status;
        uint32_t Line;
        uint32_t Lines;
    } seeds[] = {
        {"seed_csr.txt", KEP_SUCCESS, 0, 4},
        {"seed_kinds.txt", KEP_SUCCESS, 0, 8},
        {"seed_syntax_error.txt", BROX_STATUS_SCRIPT_SYNTAX_ERROR, 3, 2},
        {"seed_odd.txt", BROX_STATUS_SCRIPT_SYNTAX_ERROR, 5, 1},
    };
    for (const auto &seed : seeds) {
        SCOPED_TRACE(seed.File);
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" /
                                                           "corpus" / "register_script" / seed.File);
        ASSERT_FALSE(bytes.empty());
        FILE *file = fmemopen(bytes.data(), bytes.size(), "r");
        ASSERT_NE(nullptr, file);
        BROX_ADAPTER_NODE node = {};
        uint32_t line = 0;
        EXPECT_EQ(seed.Status, _BroxParseRegisterScript(&node, file, &line));
        std::fclose(file);
        EXPECT_EQ(seed.Line, line);
        uint32_t lines = 0;
        for (const BROX_REGISTER_SCRIPT_LINE *l = node.RegisterScript; l != nullptr; l = l->Next) {
            lines++;
        }
        EXPECT_EQ(seed.Lines, lines);
        (void)_BroxFreeRegisterScript(&node);
    }
}

} // namespace
