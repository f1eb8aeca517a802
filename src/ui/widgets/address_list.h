#pragma once
// Three linked wheels over the region tree: provinces, the cities of the province in the band, and
// the districts of the city in the band. The controller reads the chosen path for the dialog.
#include <QList>
#include <QWidget>
#include <functional>

#include "model/entity/address_info.h"

class WheelPicker;

class AddressSelectorController {
public:
    // The wheels install the reader of their selection when they are created.
    void setReader(std::function<QList<AddressInfo>()> reader) { _reader = std::move(reader); }
    // [province, city] or [province, city, district]; empty without wheels or without a city.
    QList<AddressInfo> selectedAddress() const { return _reader ? _reader() : QList<AddressInfo>(); }

private:
    std::function<QList<AddressInfo>()> _reader;
};

class AddressListWidget : public QWidget {
    Q_OBJECT
public:
    // Starts on the first province, its first city and that city's first district.
    AddressListWidget(const QList<AddressInfo> &tree, AddressSelectorController *controller, QWidget *parent = nullptr);

    WheelPicker *provinceWheel() const { return _wheels[0]; }
    WheelPicker *cityWheel() const { return _wheels[1]; }
    WheelPicker *districtWheel() const { return _wheels[2]; }
    const QList<AddressInfo> &cities() const { return _cities; }
    const QList<AddressInfo> &districts() const { return _districts; }
    QList<AddressInfo> selection() const;

private:
    void onProvinceChanged(int row);
    void onCityChanged(int row);
    static QStringList names(const QList<AddressInfo> &nodes);

    QList<AddressInfo> _provinces, _cities, _districts;
    WheelPicker *_wheels[3];
    AddressSelectorController *_controller; // used only to install the reader
};
