#pragma once
// Modal boxes on the text screen: messages, the question before ending, and
// the two wrappers that put a message in front of a picture.
#include <string_view>

namespace qor {

void MessageBox(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {});
int QuestionBox(int x, int y, std::string_view text1, std::string_view text2, std::string_view text3);
int AskQuestion(int x, int y, std::string_view text);
void ShowMessage(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {});
[[noreturn]] void FatalMessage(std::string_view text1, std::string_view text2, std::string_view text3 = {});

void ResetMessageBoxes();

}  // namespace qor
