#include "ui/widgets/address_list.h"

#include <QHBoxLayout>
#include <QPointer>

#include "res/theme.h"
#include "ui/widgets/wheel_picker.h"

AddressListWidget::AddressListWidget(const QList<AddressInfo> &tree, AddressSelectorController *controller,
                                     QWidget *parent)
    : QWidget(parent), _provinces(tree), _controller(controller) {
    if (!_provinces.isEmpty())
        _cities = _provinces.first().nodes;
    if (!_cities.isEmpty())
        _districts = _cities.first().nodes;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    static const char *const kNames[3] = {"省", "市", "区"};
    const QList<AddressInfo> *lists[3] = {&_provinces, &_cities, &_districts};
    for (int i = 0; i < 3; ++i) {
        auto *w = new WheelPicker(this);
        w->setRowHeight(36);
        w->setTextPixelSize(14);
        w->setTextColor(Colours::argb(Colours::kText));
        w->setHorizontalPadding(4);
        // Square ends: the three bands read as one band across the row.
        w->setBandRounding(false, false);
        w->setAccessibleName(QString::fromUtf8(kNames[i]));
        w->setItems(names(*lists[i]));
        row->addWidget(w, 1);
        _wheels[i] = w;
    }
    connect(_wheels[0], &WheelPicker::currentIndexChanged, this, &AddressListWidget::onProvinceChanged);
    connect(_wheels[1], &WheelPicker::currentIndexChanged, this, &AddressListWidget::onCityChanged);
    // The reader outlives nothing: once the wheels are gone it reads an empty selection.
    QPointer<AddressListWidget> self(this);
    if (_controller)
        _controller->setReader([self] { return self ? self->selection() : QList<AddressInfo>(); });
}

QStringList AddressListWidget::names(const QList<AddressInfo> &nodes) {
    QStringList out;
    out.reserve(nodes.size());
    for (const AddressInfo &n : nodes)
        out << n.text.value_or(QString());
    return out;
}

QList<AddressInfo> AddressListWidget::selection() const {
    auto at = [](const QList<AddressInfo> &list, int row) -> const AddressInfo * {
        return row >= 0 && row < list.size() ? &list.at(row) : nullptr;
    };
    const AddressInfo *province = at(_provinces, _wheels[0]->currentIndex());
    const AddressInfo *city = at(_cities, _wheels[1]->currentIndex());
    const AddressInfo *district = at(_districts, _wheels[2]->currentIndex());
    if (!province || !city)
        return {};
    if (!district)
        return {*province, *city};
    return {*province, *city, *district};
}

void AddressListWidget::onProvinceChanged(int row) {
    if (_provinces.isEmpty() || row < 0 || row >= _provinces.size())
        return;
    _cities = _provinces.at(row).nodes;
    _districts = _cities.isEmpty() ? QList<AddressInfo>() : _cities.first().nodes;
    _wheels[1]->setItems(names(_cities));
    _wheels[2]->setItems(names(_districts));
    _wheels[1]->animateToIndex(0, 200, QEasingCurve::InOutCubic);
}

void AddressListWidget::onCityChanged(int row) {
    if (_cities.isEmpty() || row < 0 || row >= _cities.size())
        return;
    _districts = _cities.at(row).nodes;
    _wheels[2]->setItems(names(_districts));
    _wheels[2]->animateToIndex(0, 200, QEasingCurve::InOutCubic);
}
