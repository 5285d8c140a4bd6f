// A book's order: its side file read and written, and the order taken from
// the tables of contents of the built texts.
#include <gtest/gtest.h>

#include "document/BookOrder.h"

namespace qor {
namespace {

// Pins three steps apart from each other: the text form of the side file and its reading back, the
// entries that the table of one text yields, and the order put together from several texts. A
// BookOrder is a sequence of pairs, text name and anchor, where an empty anchor means the text
// itself. The texts are built in memory as BookText values, so the cases need no files and no
// order among themselves.
TEST(BookOrderFile, WrittenAndReadBack) {
  const BookOrder order = {{"SUMMARY.ZXT", ""}, {"EINS.ZXT", ""}, {"EINS.ZXT", "teil a"}, {"SUB\\ZWEI.ZXT", ""}};
  const std::string bytes = FormatBookOrder(order);
  // An empty anchor leaves no blank behind the name. With an anchor, only the first blank parts
  // the two, so "EINS.ZXT teil a" must read back as "EINS.ZXT" and "teil a".
  EXPECT_EQ(bytes, "QOR Reihenfolge 1\r\nSUMMARY.ZXT\r\nEINS.ZXT\r\nEINS.ZXT teil a\r\nSUB\\ZWEI.ZXT\r\n");
  BookOrder read;
  ASSERT_TRUE(ParseBookOrder(bytes, read));
  EXPECT_EQ(read, order) << "an anchor may hold a blank";
}

TEST(BookOrderFile, ReadingIsStrictAboutTheHeaderAndLenientAboutLines) {
  // Starts filled, so that a refused read that cleared the order would show in the size check.
  BookOrder order = {{"KEPT.ZXT", ""}};
  EXPECT_FALSE(ParseBookOrder("", order));
  EXPECT_FALSE(ParseBookOrder("EINS.ZXT\r\n", order)) << "no header";
  EXPECT_FALSE(ParseBookOrder("QOR Reihenfolge 2\r\nEINS.ZXT\r\n", order)) << "another version";
  ASSERT_EQ(order.size(), 1u) << "a refused file changes nothing";
  // Each is one character over what is accepted; the 51 and 21 used below just fit.
  const std::string longName(52, 'A'), longLabel(22, 'x');
  ASSERT_TRUE(ParseBookOrder("QOR Reihenfolge 1\nA.ZXT\n\n" + longName + "\nB.ZXT " + longLabel + "\nC.ZXT " +
                                 std::string(21, 'y') + "\r\n" + std::string(51, 'N'),
                             order));
  // Lines with an oversized field are dropped whole, not cut, so B.ZXT is missing too. KEPT.ZXT is
  // gone because a successful read replaces the order.
  const BookOrder expected = {{"A.ZXT", ""}, {"C.ZXT", std::string(21, 'y')}, {std::string(51, 'N'), ""}};
  EXPECT_EQ(order, expected) << "LF alone, empty lines, fields over the link's sizes, no last line end";
}

BookReference ToText(size_t line, const std::string& target, const std::string& label = "") {
  return {line, label, target, false, false};
}
BookReference Within(size_t line, const std::string& label) { return {line, label, "", true, false}; }

TEST(BookOrderContents, TheListAfterInhaltAndTheWholeSummary) {
  BookText eins{
      "EINS.ZXT",
      {"Eins", "Siehe ZWEI.", "Inhalt:", "", "   Teil A", "   Teil B", "", "Teil A", "Mehr: Bild"},
      {ToText(1, "ZWEI.ZXT"), Within(4, "teil-a"), Within(5, "teil-b"), Within(5, "&Ende"), Within(8, "unten")}};
  const BookOrder contents = {{"EINS.ZXT", "teil-a"}, {"EINS.ZXT", "teil-b"}};
  EXPECT_EQ(ContentsOf(eins), contents)
      << "only the run of lines with references after the heading, without the one that ends the program";

  BookText summary{"SUMMARY.ZXT",
                   {"Das Buch", "- Eins", "- Bild", "- Programm", "- Zwei"},
                   {ToText(1, "EINS.ZXT"),
                    ToText(2, "KARTE.GIF"),
                    {3, "", "HALLO.BAT ARG", false, true},
                    ToText(4, "ZWEI.ZXT ARG", "anfang")}};
  const BookOrder listed = {{"EINS.ZXT", ""}, {"ZWEI.ZXT", "anfang"}};
  EXPECT_EQ(ContentsOf(summary), listed) << "pictures and programs are no places; arguments are dropped";

  BookText plain{"PLAIN.ZXT", {"Inhalt", "x"}, {Within(1, "a")}};
  EXPECT_TRUE(ContentsOf(plain).empty()) << "no line \"Inhalt:\"";
}

TEST(BookOrderOfTexts, SummaryFirstThenEachListedTextsOwnTable) {
  const BookText eins{"EINS.ZXT", {"Eins", "Inhalt:", "A", "B"}, {Within(2, "a"), Within(3, "b")}};
  const BookText zwei{"ZWEI.ZXT", {"Zwei", "Zurueck zu eins"}, {ToText(1, "EINS.ZXT")}};
  const BookText summary{"SUMMARY.ZXT",
                         {"Buch", "eins", "zwei", "eins"},
                         {ToText(1, "EINS.ZXT"), ToText(2, "ZWEI.ZXT"), ToText(3, "EINS.ZXT")}};
  // SUMMARY.ZXT leads although it is passed last. EINS.ZXT is followed at once by its own a and b,
  // before ZWEI.ZXT, and its second listing adds nothing.
  const BookOrder expected = {
      {"SUMMARY.ZXT", ""}, {"EINS.ZXT", ""}, {"EINS.ZXT", "a"}, {"EINS.ZXT", "b"}, {"ZWEI.ZXT", ""}};
  EXPECT_EQ(BookOrderOf({eins, zwei, summary}), expected) << "each place once";

  const BookOrder withoutSummary = {{"EINS.ZXT", ""}, {"EINS.ZXT", "a"}, {"EINS.ZXT", "b"}};
  EXPECT_EQ(BookOrderOf({zwei, eins}), withoutSummary) << "the first text with a table";
  EXPECT_TRUE(BookOrderOf({zwei}).empty()) << "no table, no order";

  // Two tables that list each other end.
  const BookText a{"A.ZXT", {"Inhalt:", "b"}, {ToText(1, "B.ZXT")}};
  const BookText b{"B.ZXT", {"Inhalt:", "a"}, {ToText(1, "A.ZXT")}};
  // B.ZXT's table leads back to A.ZXT, which already has its place, so nothing more is added.
  const BookOrder cycle = {{"A.ZXT", ""}, {"B.ZXT", ""}};
  EXPECT_EQ(BookOrderOf({a, b}), cycle);
}

}  // namespace
}  // namespace qor
