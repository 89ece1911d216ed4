/*
 * Caps what the operator puts into a plain-text memo by trimming each oversized insertion right
 * after it lands. A dynamic property on the memo marks writes as the program's own; the trimming
 * sets it around its removals, and setMemoText sets it so loaded text is never cut.
 */
#include "MemoLimit.h"

#include "data/InputChecks.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace vxr {

namespace {

const char *const kProgramWrites = "vxrProgramWrites";

} // namespace

void limitMemoTyping(QPlainTextEdit *memo, int maxCharacters)
{
    // Without this, Tab would type a tab character into the memo.
    memo->setTabChangesFocus(true);
    QObject::connect(memo->document(), &QTextDocument::contentsChange, memo,
                     [memo, maxCharacters](int position, int, int added) {
                         // Pure deletions and the program's own writes pass unchecked; only
                         // insertions can push the text over the limit.
                         if (added <= 0 || memo->property(kProgramWrites).toBool())
                             return;
                         // The whole text is counted, not only the insertion: with a limit of 10,
                         // 8 characters present and a paste of 5, the excess is 3 and the last 3
                         // pasted characters go.
                         int excess = characterCount(memo->toPlainText()) - maxCharacters;
                         if (excess <= 0)
                             return;
                         // Drop the newest characters of what just came in.
                         memo->setProperty(kProgramWrites, true);
                         QTextCursor cursor(memo->document());
                         int end = position + added;
                         // Each pass works back from the end of the insertion and never goes
                         // before its start, so text that was already there is kept.
                         while (excess > 0 && end > position) {
                             cursor.setPosition(end);
                             cursor.movePosition(QTextCursor::PreviousCharacter,
                                                 QTextCursor::KeepAnchor);
                             // One character can span more than one position (a surrogate pair),
                             // so the end moves back by the width actually removed, while excess
                             // drops by one character.
                             const int removed = cursor.selectionEnd() - cursor.selectionStart();
                             // An empty selection means nothing more can be removed; stopping here
                             // keeps the loop from spinning.
                             if (removed <= 0)
                                 break;
                             cursor.removeSelectedText();
                             end -= removed;
                             --excess;
                         }
                         memo->setProperty(kProgramWrites, false);
                     });
}

void setMemoText(QPlainTextEdit *memo, const QString &text)
{
    // The handler sees the mark and skips this write, so text longer than the limit stays whole.
    memo->setProperty(kProgramWrites, true);
    memo->setPlainText(text);
    memo->setProperty(kProgramWrites, false);
}

} // namespace vxr
