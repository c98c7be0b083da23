// The mouse mapping walked row by row: which events zoom, and which way.
#include "app/Glut.h"
#include "app/InputMap.h"
#include "display/HelpText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// One row of the mapping table: the three integers go to mouseCommand in this order, and what only
// labels the row in a failure message.
struct MouseCase {
    const char* what;
    int button;
    int state;
    int modifiers;
    MouseCommand expected;
};

// The GLUT modifiers are single bits, so rows join them with |, as in shift | ctrl. This none is
// the integer 0 for no modifier held, distinct from the scoped MouseCommand::none.
constexpr int none = 0;
constexpr int shift = GLUT_ACTIVE_SHIFT;
constexpr int ctrl = GLUT_ACTIVE_CTRL;
constexpr int alt = GLUT_ACTIVE_ALT;

// Only releases act, so a click made of a press and a release gives one command. Shift turns left
// and middle into zoomOut and leaves right as it is, while ctrl and alt change nothing. Buttons 5
// and 7 pin the fallback: a button that is neither right nor a wheel step zooms in like the left
// one.
const MouseCase mouseCases[] = {
    {"left release", GLUT_LEFT_BUTTON, GLUT_UP, none, MouseCommand::zoomIn},
    {"middle release", GLUT_MIDDLE_BUTTON, GLUT_UP, none, MouseCommand::zoomIn},
    {"right release", GLUT_RIGHT_BUTTON, GLUT_UP, none, MouseCommand::zoomOut},
    {"shift left", GLUT_LEFT_BUTTON, GLUT_UP, shift, MouseCommand::zoomOut},
    {"shift middle", GLUT_MIDDLE_BUTTON, GLUT_UP, shift, MouseCommand::zoomOut},
    {"shift right", GLUT_RIGHT_BUTTON, GLUT_UP, shift, MouseCommand::zoomOut},
    {"ctrl left", GLUT_LEFT_BUTTON, GLUT_UP, ctrl, MouseCommand::zoomIn},
    {"alt left", GLUT_LEFT_BUTTON, GLUT_UP, alt, MouseCommand::zoomIn},
    {"ctrl alt middle", GLUT_MIDDLE_BUTTON, GLUT_UP, ctrl | alt, MouseCommand::zoomIn},
    {"ctrl right", GLUT_RIGHT_BUTTON, GLUT_UP, ctrl, MouseCommand::zoomOut},
    {"shift ctrl left", GLUT_LEFT_BUTTON, GLUT_UP, shift | ctrl, MouseCommand::zoomOut},
    // The wheel goes its own way, whatever the modifiers.
    {"wheel up", wheelUpButton, GLUT_UP, none, MouseCommand::wheelIn},
    {"wheel down", wheelDownButton, GLUT_UP, none, MouseCommand::wheelOut},
    {"shift wheel up", wheelUpButton, GLUT_UP, shift, MouseCommand::wheelIn},
    {"shift wheel down", wheelDownButton, GLUT_UP, shift, MouseCommand::wheelOut},
    {"ctrl wheel down", wheelDownButton, GLUT_UP, ctrl, MouseCommand::wheelOut},
    {"button 5", 5, GLUT_UP, none, MouseCommand::zoomIn},
    {"button 7", 7, GLUT_UP, none, MouseCommand::zoomIn},
    {"left press", GLUT_LEFT_BUTTON, GLUT_DOWN, none, MouseCommand::none},
    {"right press", GLUT_RIGHT_BUTTON, GLUT_DOWN, none, MouseCommand::none},
    {"shift left press", GLUT_LEFT_BUTTON, GLUT_DOWN, shift, MouseCommand::none},
    {"wheel up press", wheelUpButton, GLUT_DOWN, none, MouseCommand::none},
    {"wheel down press", wheelDownButton, GLUT_DOWN, none, MouseCommand::none},
};

TEST(MouseMapping, EveryRowGivesItsCommand) {
    for (const MouseCase& c : mouseCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mouseCommand(c.button, c.state, c.modifiers), c.expected);
    }
}

// Letters either way up; the iteration keys as the main keyboard and the
// keypad both deliver them; anything else does nothing.
TEST(KeyMapping, EveryKeyGivesItsCommand) {
    // Most letters appear in one case only, so the mix of cases checks that both are accepted; 'a'
    // and 'A' are both listed. '=' counts as '+', but '_' does not count as '-'.
    const std::pair<int, KeyCommand> cases[] = {
        {'f', KeyCommand::toggleFullScreen},
        {'J', KeyCommand::toggleJulia},
        {'p', KeyCommand::saveSnapshot},
        {'S', KeyCommand::toggleStats},
        {'+', KeyCommand::moreIterations},
        {'=', KeyCommand::moreIterations},
        {'-', KeyCommand::fewerIterations},
        {'_', KeyCommand::none},
        {'n', KeyCommand::findMinibrot},
        {'L', KeyCommand::saveLocation},
        {'h', KeyCommand::toggleHelp},
        {'a', KeyCommand::toggleAntialiasing},
        {'A', KeyCommand::toggleAntialiasing},
        {'x', KeyCommand::none},
        {' ', KeyCommand::none},
    };
    for (const auto& c : cases) {
        // The keys are ints because that is what the pair stores; all of them here are ASCII, so
        // the cast to char loses nothing.
        SCOPED_TRACE(std::string(1, static_cast<char>(c.first)));
        EXPECT_EQ(keyCommand(c.first), c.second);
    }
}

// The help overlay lists every letter key the viewer answers, and each
// letter it lists does something.
TEST(KeyMapping, TheHelpListsEveryLetterKey) {
    std::string listed;
    for (std::size_t k = 0; k < helpLineCount; ++k) {
        const std::string input = helpLines[k].input;
        for (std::size_t at = 0; at < input.size(); ++at) {
            // A letter counts as a key only if it starts the text or follows a space, and ends the
            // text or precedes a comma. In "h, F1" this would take the h, but not the F, which is
            // followed by 1.
            const bool alone = (at == 0 || input[at - 1] == ' ') &&
                               (at + 1 == input.size() || input[at + 1] == ',');
            // The cast matters because std::islower is undefined for a negative char.
            if (alone && std::islower(static_cast<unsigned char>(input[at])))
                listed += input[at];
        }
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        // Comparing the two conditions checks both directions at once: an answered letter missing
        // from the help fails, and so does a listed letter that does nothing.
        EXPECT_EQ(keyCommand(c) != KeyCommand::none, listed.find(c) != std::string::npos);
    }
    // F1 is no character, so it comes through the special key mapping and the loop above cannot
    // cover it.
    EXPECT_EQ(specialKeyCommand(GLUT_KEY_F1), KeyCommand::toggleHelp);
}

} // namespace
