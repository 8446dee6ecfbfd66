// The README's tables of exit codes quote the programs' own texts: every row
// of the flashwright table is the text of its code, and every text of a
// portwright row is the message of a status that ends with that code.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kord_status.h"
#include "vud_messages.h"

namespace {

std::string Readme()
{
    std::ifstream in(std::string(KEP_TEST_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows "| code | ... |" of the table that follows the line starting
// with Intro.
std::vector<std::pair<int, std::string>> TableAfter(const std::string &Text, const std::string &Intro)
{
    std::vector<std::pair<int, std::string>> rows;
    size_t at = Text.find(Intro);
    if (at == std::string::npos) {
        return rows;
    }
    std::istringstream lines(Text.substr(at));
    std::string line;
    bool inTable = false;
    const std::regex row(R"(^\| (\d+) \| (.*) \|$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, row)) {
            rows.emplace_back(std::stoi(match[1]), match[2]);
            inTable = true;
        } else if (inTable && line.rfind("|", 0) != 0) {
            break;
        }
    }
    return rows;
}

// The texts in double quotes of a cell.
std::vector<std::string> Quoted(const std::string &Cell)
{
    std::vector<std::string> texts;
    const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(Cell.begin(), Cell.end(), quoted); it != std::sregex_iterator(); ++it) {
        texts.push_back((*it)[1]);
    }
    return texts;
}

TEST(ReadmeQuotes, FlashwrightExitCodesCarryTheirTexts)
{
    const auto rows = TableAfter(Readme(), "`flashwright` ends with the code");
    ASSERT_EQ(37u, rows.size());
    for (const auto &[code, cell] : rows) {
        SCOPED_TRACE(code);
        const std::vector<std::string> texts = Quoted(cell);
        ASSERT_EQ(1u, texts.size()) << cell;
        EXPECT_EQ(texts[0], VudGetMessage(VUD_MESSAGE_KIND_ERROR, static_cast<uint32_t>(code)));
    }
}

TEST(ReadmeQuotes, PortwrightMessagesEndWithTheirRowsCode)
{
    const auto rows = TableAfter(Readme(), "`portwright` prints the text of its final status");
    ASSERT_EQ(18u, rows.size());
    size_t quoted = 0;
    for (const auto &[code, cell] : rows) {
        for (const std::string &text : Quoted(cell)) {
            SCOPED_TRACE(text);
            quoted++;
            bool found = false;
            for (KORD_STATUS status = 0; status <= 1000 && !found; status++) {
                found = text == KordErrorToString(status) && code == KordStatusToExitCode(status);
            }
            EXPECT_TRUE(found) << "code " << code;
        }
    }
    EXPECT_EQ(26u, quoted);
}

} // namespace
