#pragma once
// Modal boxes on the text screen: messages, the question before ending, and
// the two wrappers that put a message in front of a picture.
#include <string_view>

namespace qor {

// Up to three lines in a box of the error colours until a key or a click.
void MessageBox(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {});
// Three lines and the buttons "Ja", "Nein", "Abbruch" in a box at x, y (kept on the screen);
// the button chosen by click, Enter or its letter, 1..3 (ESC: 3).
int QuestionBox(int x, int y, std::string_view text1, std::string_view text2, std::string_view text3);
int AskQuestion(int x, int y, std::string_view text);
void ShowMessage(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {});
[[noreturn]] void FatalMessage(std::string_view text1, std::string_view text2, std::string_view text3 = {});

void ResetMessageBoxes();

}  // namespace qor
