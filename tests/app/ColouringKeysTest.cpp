// The colouring stage's keys walked row by row: which command each gives, and that the help lists each of them.
#include "app/InputMap.h"
#include "display/HelpText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const struct {
    int key;
    KeyCommand command;
} rows[] = {
    {'c', KeyCommand::nextColouring},
    {'C', KeyCommand::nextColouring},
    {'g', KeyCommand::nextGradient},
    {'G', KeyCommand::nextGradient},
    {']', KeyCommand::denser},
    {'[', KeyCommand::sparser},
    {'.', KeyCommand::offsetOn},
    {',', KeyCommand::offsetBack},
    {'y', KeyCommand::toggleCycling},
    {'Y', KeyCommand::toggleCycling},
    {'\'', KeyCommand::lightCounterClockwise},
    {';', KeyCommand::lightClockwise},
    // Their shifted neighbours stay free.
    {'{', KeyCommand::none},
    {'}', KeyCommand::none},
    {'<', KeyCommand::none},
    {'>', KeyCommand::none},
    {':', KeyCommand::none},
    {'"', KeyCommand::none},
};

TEST(ColouringKeys, EveryRowGivesItsCommand) {
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, static_cast<char>(row.key)));
        EXPECT_EQ(keyCommand(row.key), row.command);
    }
}

// Each key that does something stands in some help line's input, as a
// word of its own.
TEST(ColouringKeys, TheHelpListsEachOfThem) {
    for (const auto& row : rows) {
        if (row.command == KeyCommand::none || (row.key >= 'A' && row.key <= 'Z'))
            continue;
        SCOPED_TRACE(std::string(1, static_cast<char>(row.key)));
        bool listed = false;
        for (std::size_t k = 0; k < helpLineCount; ++k) {
            const std::string input = std::string(" ") + helpLines[k].input + " ";
            for (std::size_t at = 1; at + 1 < input.size(); ++at)
                listed = listed || (input[at] == row.key && input[at - 1] == ' ' &&
                                    (input[at + 1] == ' ' || input[at + 1] == ','));
        }
        EXPECT_TRUE(listed);
    }
}

} // namespace
