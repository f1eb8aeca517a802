#pragma once
// Shows the items of a list view model in the recycling list (RefreshListView): one row per item,
// painted by the page's delegate. After the model notifies, sync() tells the view what changed: rows
// appended by a load-more are inserted (the scroll position stays); anything else resets the rows.
#include <QAbstractListModel>
#include <QPointer>
#include <functional>

#include "view_model/base/base_list_model.h"

template <class T>
class ItemListAdapter : public QAbstractListModel {
public:
    // The text of an item for Qt::DisplayRole and accessibility (its visible text).
    using TextOf = std::function<QString(const T &)>;

    ItemListAdapter(ItemListModel<T> *model, TextOf text, QObject *parent = nullptr)
        : QAbstractListModel(parent), _model(model), _text(std::move(text)) {
        _shown = model ? int(model->list().size()) : 0;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _shown; }
    QVariant data(const QModelIndex &index, int role) const override {
        const T *item = itemAt(index.row());
        if (!item)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return role == Qt::ToolTipRole ? QVariant() : QVariant(_text ? _text(*item) : QString());
        return {};
    }
    // The item on a row, or null (the row may be gone after a reload).
    const T *itemAt(int row) const {
        if (!_model || row < 0 || row >= _shown || row >= _model->list().size())
            return nullptr;
        return &_model->list().at(row);
    }

    void sync() {
        const int now = _model ? int(_model->list().size()) : 0;
        if (now > _shown && _appendHint) {
            beginInsertRows({}, _shown, now - 1);
            _shown = now;
            endInsertRows();
        } else {
            beginResetModel();
            _shown = now;
            endResetModel();
        }
        _appendHint = false;
    }
    // The next sync() follows a load-more.
    void expectAppend() { _appendHint = true; }

private:
    QPointer<ItemListModel<T>> _model;
    TextOf _text;
    int _shown = 0;
    bool _appendHint = false;
};
