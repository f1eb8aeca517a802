#pragma once
// The search bar of searchable lists: a rounded filled field with the search icon. Submitting (Enter)
// reports the text, also when empty; typing alone starts nothing.
#include <QWidget>
#include <functional>

class QLineEdit;

class CommonSearchView : public QWidget {
    Q_OBJECT
public:
    CommonSearchView(const QString &hint, std::function<void(const QString &)> onSubmitted, QWidget *parent = nullptr);
    QLineEdit *field() const { return _field; } // the page reads and sets the text here

private:
    QLineEdit *_field;
};

// The scrolling body of a form, optionally with a bar pinned under it.
class MyScrollView : public QWidget {
    Q_OBJECT
public:
    MyScrollView(const QList<QWidget *> &children, QMargins padding = {}, QWidget *bottom = nullptr,
                 QWidget *parent = nullptr);
    class QScrollArea *scrollArea() const { return _area; }

private:
    class QScrollArea *_area;
};

// A collapsible section; it remembers whether it is open.
class MyExpansionTile : public QWidget {
    Q_OBJECT
public:
    MyExpansionTile(QWidget *title, const QList<QWidget *> &children, bool initiallyExpanded = false,
                    QMargins tilePadding = {16, 8, 16, 8}, QMargins childrenPadding = {},
                    std::function<void(bool)> onExpansionChanged = {}, QWidget *parent = nullptr);
    bool isExpanded() const { return _expanded; }
    void toggle();
    QWidget *header() const { return _header; }

private:
    void apply();
    bool _expanded;
    QWidget *_header;
    class QLabel *_arrow;
    QWidget *_body;
    std::function<void(bool)> _onChanged;
};
