#pragma once
// Rows of a painted list that a tap acts on (opens a page, chooses an entry): the one place that ties
// the tap to a list. A click, Return or Enter on the current row, and a screen reader's press all do
// what the tap does. Assistive technology sees each row as a list item named by its text
// (Qt::AccessibleTextRole, else its display text) with the actions Press (the tap) and SetFocus, a row
// a tap ticks (Qt::ItemIsUserCheckable) saying whether it is ticked, and the buttons a row paints as
// buttons inside it. Qt's own rows offered only Toggle, which selected a row and opened nothing.
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <functional>

class QAbstractItemView;
class QListView;
class QObject;
class QTreeView;

namespace tappablerows {
using Tap = std::function<void(const QModelIndex &)>;

// A button a row paints inside itself (a row's "组卷"): its name, where it stands in the viewport (empty
// where a row shows none) and what pressing it does.
struct Part {
    QString name;
    std::function<QRect(const QModelIndex &)> rect;
    Tap press;
};

// `tap` runs, while `context` lives, for a row clicked, activated from the keyboard or pressed by
// assistive technology. Call it once, where the list is made.
void onTap(QListView *view, QObject *context, Tap tap, QList<Part> parts = {});
// Only assistive technology's press, for a list that takes its own clicks and keys (a row with parts
// a click tells apart): `tap` is what a click on the row itself does (none where only its parts act).
void pressable(QListView *view, Tap tap, QList<Part> parts = {});
// A tree that takes its own clicks and keys: assistive technology sees the rows it shows (those inside
// a closed row are not), each saying whether it is open, and its Press and Toggle do `tap` (a tree
// whose tap ticks a row: Qt's own Toggle selected a row, and a row counted within its parent).
void pressable(QTreeView *view, Tap tap);
// Whether the rows of `view` are tapped through here.
bool isTappable(const QAbstractItemView *view);
// Taps the row `index` of `view` as a hand would (it becomes the current row): for a list that tells
// assistive technology of its rows itself. False where its rows are not tapped through here.
bool tap(QAbstractItemView *view, const QModelIndex &index);
} // namespace tappablerows
