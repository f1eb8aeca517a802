#pragma once
// Binds a page to its view model: runs the model's first load, rebuilds the content on every
// notification and disposes the model with the page.
//
// The model is any QObject with a signal `changed()` (emitted by notifyListeners) and `dispose()`.
// The builder returns the content to show; returning the widget already shown keeps it.
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

template <typename M>
class ProviderWidget : public QWidget {
public:
    using Builder = std::function<QWidget *(ProviderWidget *self, M *model, QWidget *current)>;

    ProviderWidget(M *model, Builder builder, std::function<void(M *)> onModelReady = {}, QWidget *parent = nullptr)
        : QWidget(parent), _model(model), _builder(std::move(builder)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        QObject::connect(_model, &M::changed, this, [this] { rebuild(); });
        rebuild();
        if (onModelReady)
            onModelReady(_model);
    }
    ~ProviderWidget() override {
        // Always disposed with the page, also while a load is in flight.
        _model->dispose();
        delete _model;
    }
    M *model() const { return _model; }
    QWidget *content() const { return _content; }
    // A later builder replaces the earlier one; the model stays the one first given.
    void setBuilder(Builder b) {
        _builder = std::move(b);
        rebuild();
    }

    void rebuild() {
        QWidget *next = _builder(this, _model, _content);
        if (next == _content)
            return;
        if (_content) {
            // Out of the layout, the old content would stay on show at its last size (or, replaced before
            // its queued show ran, at a widget's default size) until its deletion comes round: hidden at
            // once, and explicitly, so that a show still queued for it leaves it hidden.
            layout()->removeWidget(_content);
            _content->hide();
            _content->deleteLater();
        }
        _content = next;
        if (_content)
            layout()->addWidget(_content);
    }

private:
    M *_model;
    Builder _builder;
    QPointer<QWidget> _content;
};
