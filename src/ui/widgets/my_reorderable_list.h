#pragma once
// A vertical list whose items the user puts in a new order by dragging them by a handle, or with
// Ctrl+Up / Ctrl+Down while the focus is inside an item.
//
// The owner builds MyReorderableList around its scrolling content (usually a QScrollArea holding a
// ReorderableColumn of ReorderableItems, each with a ReorderableListener as its handle). While an
// item is dragged, the list asks the owner through onReorder(dragged key, target key) each time the
// item should take another's place; the owner moves its record and the item (ReorderableColumn::
// moveItem) and answers true, or refuses with false. Nothing is called at the drop: the order is
// final once the last onReorder answered true.
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QVariantAnimation;
class MyReorderableList;

// How the owner's builder draws an item at a given moment.
enum class ReorderableItemState {
    normal,           // resting in the list
    placeholder,      // being dragged: its place in the list (usually drawn empty)
    dragProxy,        // the floating copy during the drag
    dragProxyFinished // the floating copy gliding to its place after the drop
};

// The owner's decorated floating copy, drawn `offset` higher than its top position.
struct DecoratedPlaceholder {
    double offset = 0;
    QWidget *widget = nullptr;
};

class ReorderableItem : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(ReorderableItemState)>;
    ReorderableItem(const QString &key, Builder childBuilder, QWidget *parent = nullptr);
    ~ReorderableItem() override;

    const QString &key() const { return _key; }
    ReorderableItemState state() const { return _state; }
    QWidget *content() const { return _content; }
    // A new look; the floating copy follows while this item is dragged.
    void setChildBuilder(Builder childBuilder);
    QWidget *build(ReorderableItemState state) const { return _builder ? _builder(state) : nullptr; }
    // Draws the item again for the list's current state (also when the state is unchanged: force).
    void refresh(bool force = false);
    // The top the column gave the item, before any shift.
    int layoutTop() const { return _layoutTop; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class ReorderableColumn;
    friend class MyReorderableList;
    void attach();
    QString _key;
    Builder _builder;
    QWidget *_content = nullptr;
    ReorderableItemState _state = ReorderableItemState::normal;
    QPointer<MyReorderableList> _list;
    int _layoutTop = 0;
};

// A column of items, each as high as it asks, shifted by the list while it makes room.
class ReorderableColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReorderableColumn(QWidget *parent = nullptr);
    void addItem(ReorderableItem *item);
    const QList<ReorderableItem *> &items() const { return _items; }
    int indexOf(const QString &key) const;
    ReorderableItem *item(const QString &key) const;
    // Removes the item at its index and inserts it at the index of `targetKey`.
    bool moveItem(const QString &key, const QString &targetKey);
    void relayout();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    int heightOf(ReorderableItem *item) const;
    QList<ReorderableItem *> _items;
};

// The handle inside an item: pressing it starts a drag of that item. It takes the keyboard focus
// too, so that an item without other controls can be moved with Ctrl+Up / Ctrl+Down.
class ReorderableListener : public QWidget {
    Q_OBJECT
public:
    explicit ReorderableListener(QWidget *child = nullptr, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// The floating copy of the dragged item, drawn over the list and deaf to the pointer.
class DragProxy : public QWidget {
    Q_OBJECT
public:
    explicit DragProxy(MyReorderableList *list);
    // Shows `control` with decoration opacity 1, covering `itemRect` (list coordinates).
    void setWidget(QWidget *control, const QRect &itemRect);
    // Replaces the control shown.
    void updateWidget(QWidget *control);
    double offset() const { return _top; }
    void setOffset(double top);
    double decorationOpacity() const { return _opacity; }
    void setDecorationOpacity(double opacity);
    void hideProxy();
    bool hasControl() const { return _control != nullptr; }
    QWidget *control() const { return _control; }
    QWidget *decorated() const { return _decorated; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void redecorate();
    void place();
    MyReorderableList *_list;
    QPointer<QWidget> _control;
    QPointer<QWidget> _decorated;
    double _decoratedOffset = 0;
    int _left = 0;
    double _top = 0;
    QSize _size;
    double _opacity = 0;
};

class MyReorderableList : public QWidget {
    Q_OBJECT
public:
    using OnReorder = std::function<bool(const QString &draggedKey, const QString &targetKey)>;
    using DecoratePlaceholder = std::function<DecoratedPlaceholder(QWidget *control, double opacity)>;

    // Without a decoration, the copy shows the control as it is, drawn 10 higher.
    MyReorderableList(QWidget *child, OnReorder onReorder, DecoratePlaceholder decoratePlaceholder = {},
                      QWidget *parent = nullptr);
    ~MyReorderableList() override;

    static MyReorderableList *of(const QWidget *w);
    QWidget *child() const { return _child; }
    DragProxy *dragProxy() const { return _proxy; }

    void registerItem(ReorderableItem *item);
    void unregisterItem(ReorderableItem *item);
    ReorderableItem *registeredItem(const QString &key) const { return _items.value(key); }
    double itemTranslation(const QString &key) const;
    const QString &draggedKey() const { return _draggedKey; }
    // A drag runs, or its drop (also while the drop waits for a scroll step to end).
    bool isDragging() const { return !_draggedKey.isEmpty() || _dropDeferred; }
    bool isScrolling() const { return _scrolling; }
    DecoratedPlaceholder decorate(QWidget *control, double opacity) const;

    // The handle's pointer, in global coordinates.
    void startDragging(const QPointF &globalPos, const QString &key, QAbstractScrollArea *scrollArea);
    void pointerMoved(const QPointF &globalPos);
    void pointerReleased();
    void pointerCancelled();

    // Moves an item one place up (-1) or down (+1) through onReorder, as a drag past its neighbour
    // would; refused while a drag runs.
    bool moveByKeyboard(ReorderableItem *item, int direction);

    // The steps of a drag, public for the tests that drive them.
    void checkDragPosition();
    void maybeScroll();
    // Where one automatic scroll step goes, for a copy from `copyTop` to `copyBottom` and a visible
    // area from `top` to `bottom` (all in the list's coordinates); the current position when the
    // copy lies inside, or the area is at that end.
    static double autoScrollTarget(double copyTop, double copyBottom, double top, double bottom, double current,
                                   double minimum, double maximum);

signals:
    void dragStarted(const QString &key);
    void dropped(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class ReorderableItem;
    void dragStart();
    void dragUpdate(double dy);
    void end();
    int itemOffset(ReorderableItem *item) const;
    void adjustItemTranslation(const QString &key, double startValue, double range);
    void draggedItemWidgetUpdated();
    void scrolled();
    void relayoutItem(const QString &key);
    void releaseRecognizer();

    QWidget *_child;
    OnReorder _onReorder;
    DecoratePlaceholder _decorate;
    DragProxy *_proxy;

    QString _draggedKey;
    QString _pressedKey;
    QString _lastOfferedKey;
    QPointer<QAbstractScrollArea> _scrollArea;
    QMetaObject::Connection _scrollConnection;
    bool _scrolling = false;
    bool _waitingForLayout = false;
    bool _dropDeferred = false;
    QHash<QString, ReorderableItem *> _items;
    QList<QString> _order; // registration order: ties go to the item met first
    QHash<QString, QVariantAnimation *> _shifts;
    QPointer<QVariantAnimation> _dropAnimation;
    QPointer<QVariantAnimation> _scrollAnimation;

    // The recogniser of the pressed pointer: it accepts the drag after 150 ms, or as soon as the
    // pointer moved more up or down than sideways.
    struct Pointer {
        bool active = false;
        bool accepted = false;
        QPointF last;
        QPointF pending;
    } _pointer;
    QTimer _acceptTimer;
};
