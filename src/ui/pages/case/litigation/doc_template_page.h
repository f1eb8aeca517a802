#pragma once
// One document template, previewed (at case level as the platform fills it in for the case),
// replaced by a Word file ("替换模板") or saved as stored ("下载模板").
#include "model/entity/case_doc_template_info.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/litigation/group_volume_replace_model.h"

#include <QCoroTask>
#include <QMetaType>
#include <QWidget>

class AppBottomButtons;
class FilePreviewWidget;

class DocumentTemplatePage : public QWidget {
    Q_OBJECT
public:
    DocumentTemplatePage(CaseDocTemplateDetail docTemplateDetail, bool assetPackageLevel, QWidget *parent = nullptr);

    GroupVolumeReplaceModel *model() const { return _provider->model(); }
    FilePreviewWidget *preview() const;
    AppBottomButtons *buttons() const;
    bool assetPackageLevel() const { return _assetPackageLevel; }

    QCoro::Task<void> _replaceDoc();
    QCoro::Task<void> _download();

signals:
    void replaced(bool ok);
    void downloaded(bool ok);

private:
    QWidget *_buildBody(GroupVolumeReplaceModel *model, QWidget *current);

    CaseDocTemplateDetail _docTemplateDetail;
    bool _assetPackageLevel;
    ProviderWidget<GroupVolumeReplaceModel> *_provider;
};

Q_DECLARE_METATYPE(CaseDocTemplateDetail)
