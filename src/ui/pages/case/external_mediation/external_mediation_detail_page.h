#pragma once
// The page of one external-mediation case: its particulars, the debtor's contacts, the package's
// documents and the history of repayment updates, with the actions to submit an update, edit the
// mediation record and manage the contacts.
#include "model/entity/external_mediation_info.h"
#include "view_model/case/external_mediation/external_mediation_info_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class QStackedLayout;
class ExternalMediationMaterialModel;
class CaseStatusTimeline;

Q_DECLARE_METATYPE(ExternalMediationInfo)

class ExternalMediationDetailPage : public QWidget {
    Q_OBJECT
public:
    // `company` is for tests; the page otherwise reads the organisation choice once.
    explicit ExternalMediationDetailPage(ExternalMediationInfo info, std::optional<Company> company = std::nullopt,
                                         QWidget *parent = nullptr);
    ~ExternalMediationDetailPage() override;

    ExternalMediationInfoModel *model() const { return _model; }
    int selectedMenu() const { return _menu; }
    void selectMenu(int entry); // 1..4
    QList<QAbstractButton *> menuButtons() const { return _menuButtons; }
    QList<QAbstractButton *> actionButtons() const { return _actions; }
    QWidget *content() const { return _content; }

    void submitUpdate();
    void editRemark();
    void manageContact();

private:
    void rebuild();
    void rebuildContent();
    QWidget *buildInfo();
    void quietReload();

    ExternalMediationInfoModel *_model;
    int _menu = 1;
    QVBoxLayout *_body;
    QWidget *_main = nullptr;
    QWidget *_state = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    QPointer<QWidget> _content;
    QList<QAbstractButton *> _menuButtons;
    QList<QAbstractButton *> _actions;
};

// "组卷列表": the documents of the case's package, each with its file or "暂无文件".
class ExternalMediationDetailMaterialPage : public QWidget {
    Q_OBJECT
public:
    ExternalMediationDetailMaterialPage(QString projectEvidenceId, QString assetPackageId, QString caseId,
                                        QWidget *parent = nullptr);
    ~ExternalMediationDetailMaterialPage() override;
    ExternalMediationMaterialModel *model() const { return _model; }
    void showDocTemplateDetail(int index);

private:
    void rebuild();
    ExternalMediationMaterialModel *_model;
    QString _caseId;
    QVBoxLayout *_layout;
    QWidget *_current = nullptr;
};

// "更新记录": the submitted updates as a time line; an update under review can be withdrawn.
class ExternalMediateUpdateHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit ExternalMediateUpdateHistoryPage(ExternalMediationInfoModel *model, QWidget *parent = nullptr);
    QList<QAbstractButton *> headers() const;
    // "取消提交" of the entries under review that are open, in order.
    QList<QAbstractButton *> cancelButtons() const;
    void cancelReview(int index);

private:
    void rebuild();
    QPointer<ExternalMediationInfoModel> _model;
    CaseStatusTimeline *_timeline;
};
