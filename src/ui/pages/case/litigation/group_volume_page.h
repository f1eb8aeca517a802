#pragma once
// A package's case-file checklist ("材料列表"): the case-file sample, one card per catalogue group
// with a tick per document, and "重置" | "确认" to clear or save the choice.
#include "model/entity/case_asset_package_info.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/litigation/group_volume_model.h"

#include <QCoroTask>
#include <QWidget>

class AppBottomButtons;
class NoStateRoundCheckBox;

class GroupVolumePage : public QWidget {
    Q_OBJECT
public:
    explicit GroupVolumePage(CaseAssetPackageInfo assetPackage, QWidget *parent = nullptr);

    GroupVolumeModel *model() const { return _provider->model(); }
    AppBottomButtons *buttons() const;
    // The check box of a document (group and place in it), once the catalogue is shown.
    NoStateRoundCheckBox *checkBox(int group, int document) const;
    QWidget *documentRow(int group, int document) const;

    void loadData(GroupVolumeModel *model);
    QCoro::Task<void> confirm();

signals:
    void saved(bool ok);

private:
    QWidget *_buildBody(GroupVolumeModel *model, QWidget *current);
    QWidget *_buildTitleCardItem(int group);
    QWidget *_buildSelectItem(int group, int document);
    QCoro::Task<void> openTemplate(int group, int document);

    CaseAssetPackageInfo assetPackage;
    ProviderWidget<GroupVolumeModel> *_provider;
};
