#pragma once
// The registration form of one month's case index: the region the firm takes cases in, how many it
// can file, when it wants them delivered and whether it can file in batches, file on line and have
// cases tried in batches. It always opens in the side window titled "立案指标登记" and closes with
// true after a successful save; a failed save keeps everything typed and picked.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "model/entity/case_index_info.h"
#include "view_model/mine/case_index/case_index_register_model.h"

class AppBottomButton;
class Route;
class TitleTextFieldItem;

class CaseIndexEditPage : public QWidget {
    Q_OBJECT
public:
    explicit CaseIndexEditPage(CaseIndexInfo caseIndexInfo, QWidget *parent = nullptr);
    ~CaseIndexEditPage() override;

    // The form in its side window; the route hands back true after a successful save.
    static Route *open(QWidget *opener, const CaseIndexInfo &info);
    // The same, awaited: true after a successful save, nothing otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget *opener, CaseIndexInfo info);

    const CaseIndexInfo &record() const { return _record; }
    CaseIndexRegisterModel *model() const { return _model; }
    TitleTextFieldItem *areaField() const { return _area; }
    TitleTextFieldItem *countField() const { return _count; }
    TitleTextFieldItem *sendCaseTimeField() const { return _sendCaseTime; }
    TitleTextFieldItem *batchCaseField() const { return _batchCase; }
    TitleTextFieldItem *onlineCaseField() const { return _onlineCase; }
    TitleTextFieldItem *batchTrialField() const { return _batchTrial; }
    AppBottomButton *confirmButton() const { return _confirm; }
    // The texts as they stand, with the regions picked here.
    CaseIndexForm form() const;

    QCoro::Task<void> chooseArea();
    QCoro::Task<void> save();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> choose(TitleTextFieldItem *field, QStringList options);

    CaseIndexInfo _record;
    CaseIndexRegisterModel *_model;
    QList<AddressInfo> _selectedAreas;
    TitleTextFieldItem *_area = nullptr;
    TitleTextFieldItem *_count = nullptr;
    TitleTextFieldItem *_sendCaseTime = nullptr;
    TitleTextFieldItem *_batchCase = nullptr;
    TitleTextFieldItem *_onlineCase = nullptr;
    TitleTextFieldItem *_batchTrial = nullptr;
    AppBottomButton *_confirm = nullptr;
    bool _saving = false;
};
