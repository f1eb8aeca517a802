#pragma once
// Small controls of the address book's pages: the 64 by 64 tiles of the profile, a member's row (avatar,
// name, role badge), the outlined role badge and the on/off switch of the settings.
#include <QAbstractButton>
#include <QList>
#include <optional>

class QLabel;

// An icon over its text, with an optional red count badge at its upper right corner.
class ProfileTile : public QAbstractButton {
    Q_OBJECT
public:
    ProfileTile(const QString &text, const QString &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {64, 64}; }
    // Null hides the badge.
    void setBadge(const std::optional<QString> &text);
    QLabel *badge() const { return _badge; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString _icon;
    QLabel *_badge;
};

// "超级管理员" for "-1", "管理员" for "0", none otherwise.
std::optional<QString> roleBadgeText(const QString &role);
QLabel *makeRoleBadge(const QString &text, QWidget *parent);

// A tappable row: its children are laid out by the caller; Enter and Space press it.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// Up and Down move the focus between the given buttons (a list's arrow keys).
void linkArrowKeys(const QList<QAbstractButton *> &buttons);

// An on/off switch, accent blue when on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 28}; }

protected:
    void paintEvent(QPaintEvent *) override;
};
