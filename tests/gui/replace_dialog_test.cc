// The rich-text editor's replace dialog, on Qt's offscreen platform.
#include "replace_dialog.h"

#include <gtest/gtest.h>

#include <QTextEdit>

namespace mz::gui {
namespace {

// Table-driven: each case gets a fresh editor and dialog, so no case sees the text or undo history
// of another.
TEST(ReplaceDialogTest, ReplaceAllIsOneUndoStepAndCountsMatches) {
  struct Case {
    const char* text;
    const char* find;
    const char* replace;
    // Number of matches ReplaceAll reports; 0 means the text is left as it was.
    int count;
    const char* result;
  };
  // Cases cover CJK text across a line break, a replacement that contains the search text, no
  // match, an empty search text (0 matches, nothing changed), and an empty replacement that
  // deletes each match.
  const Case cases[] = {
      {"墨舟 墨舟\n墨舟", "墨舟", "书", 3, "书 书\n书"},
      {"aAa", "a", "aa", 3, "aaaaaa"},  // the replacement holds the text: no endless loop
      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
      {"a-b-c", "-", "", 2, "abc"},
  };
  for (const Case& c : cases) {
    QTextEdit editor;
    editor.setPlainText(QString::fromUtf8(c.text));
    ReplaceDialog dialog(nullptr, &editor);
    dialog.find_text()->setText(QString::fromUtf8(c.find));
    dialog.replace_text()->setText(QString::fromUtf8(c.replace));
    EXPECT_EQ(dialog.ReplaceAll(), c.count) << c.text;
    EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.result)) << c.text;
    // Undo is checked only when something was replaced: a single undo must bring back the whole
    // original, so for "a-b-c" one undo restores both dashes at once.
    if (c.count > 0) {
      editor.undo();
      EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(c.text)) << "one undo step: " << c.text;
    }
  }
}

// ReplaceOne works in two steps: a press with no match selected only finds and selects the next
// one, and a press with a match selected replaces it and then selects the following match.
TEST(ReplaceDialogTest, ReplaceOneReplacesTheFoundMatchThenFindsTheNext) {
  QTextEdit editor;
  editor.setPlainText(QStringLiteral("one two one two"));
  ReplaceDialog dialog(nullptr, &editor);
  dialog.find_text()->setText(QStringLiteral("two"));
  dialog.replace_text()->setText(QStringLiteral("2"));
  EXPECT_TRUE(dialog.ReplaceOne()) << "the first press only finds";
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("one two one two"));
  EXPECT_TRUE(dialog.ReplaceOne());
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("one 2 one two"));
  EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("two"));
  // The third press replaces the last "two" and returns false because no match follows it; the
  // status label then holds a message.
  EXPECT_FALSE(dialog.ReplaceOne()) << "nothing after the last";
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("one 2 one 2"));
  EXPECT_FALSE(dialog.status()->text().isEmpty());
}

// Read-only editor: ReplaceAll reports 0 and ReplaceOne returns false, so neither counts nor
// selects as if it could edit.
TEST(ReplaceDialogTest, ReadOnlyEditorIsNeverChanged) {
  QTextEdit editor;
  editor.setPlainText(QStringLiteral("aaa"));
  editor.setReadOnly(true);
  ReplaceDialog dialog(nullptr, &editor);
  dialog.find_text()->setText(QStringLiteral("a"));
  dialog.replace_text()->setText(QStringLiteral("b"));
  EXPECT_EQ(dialog.ReplaceAll(), 0);
  EXPECT_FALSE(dialog.ReplaceOne());
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("aaa"));
}

}  // namespace
}  // namespace mz::gui
