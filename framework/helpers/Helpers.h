#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QString>
#include <QtGlobal>

// Small services that windows of both programs call.

// Pads text to at least `length` with `pad`, in front (leading true) or behind; longer text is kept.
QString PadText(const QString& text, QChar pad, int length, bool leading);
// True when text is not empty and every character equals ch.
bool IsAllChar(const QString& text, const QString& ch);
// True when an item of the list has exactly this caption (letter case counts).
bool ListViewHasCaption(const QString& text, const ui::ListView* list);

// Releases the data block of every node / item; nothing for none.
void FreeTreeNodeData(ui::TreeView* tree);
void FreeListItemData(ui::ListView* list);

// Writes Left, Top, Height, Width and WindowsState of the window under the section named after the
// window's objectName. Returns false when the file cannot be written.
bool SaveFormPosition(const QWidget* window, const QString& iniPath);

// Radio-style choosers: the drop-down items of a tool button form group 10, a menu's items group 11.
// An item's tag is its QAction data.
void SetDropdownRadio(QToolButton* button);
void SetMenuRadio(QMenu* menu);
void CheckItemsByTag(QToolButton* button, QMenu* menu, int tag);
void ClickNextMenuItem(QToolButton* button);

// Sets each column's width to the widest of its title and its field's texts over at most 1001
// records from the first, plus 10 pixels. The dataset is left where the walk ended.
void AutoFitGridColumns(ui::DBGrid* grid);

// Shows the help file's default topic with the desktop's viewer. Raises when no viewer can be
// started. Callers call it only when the help file exists.
int ShowHtmlHelp(QWidget* window, const QString& helpFile, int command, quintptr data);
