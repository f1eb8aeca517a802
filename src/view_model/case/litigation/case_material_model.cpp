/*
 * Holds one case's documents as a flat list whose order and `need` flags make up the print choice.
 * getCaseTemplateInfo loads the groups, flattens them and passes them to setDocuments, the step
 * that also marks the model as loaded. The selection and reorder methods then edit that list in
 * place, and printBlocker and selectedDocuments read it. fetchParts stands apart from the model's
 * state: it turns given documents into the suffix and byte pairs that CaseFilePdf lays out.
 */
#include "view_model/case/litigation/case_material_model.h"

#include "net/service/case_service.h"
#include "net/service/file_service.h"
#include "util/file_util.h"

#include <QPointer>
#include <vector>

CaseMaterialModel::CaseMaterialModel(QString caseId, Text assetPkgId, Text projectEvidenceId, QObject *parent)
    : BaseModel(parent), _caseId(std::move(caseId)), _assetPkgId(std::move(assetPkgId)),
      _projectEvidenceId(std::move(projectEvidenceId)) {}

QList<CaseDocTemplateDetail> CaseMaterialModel::flatten(const QList<CaseDocTemplateInfo> &groups) {
    QList<CaseDocTemplateDetail> out;
    for (const CaseDocTemplateInfo &g : groups) {
        // Iterates by value, so clearing the flag changes the copy and not the caller's groups.
        for (CaseDocTemplateDetail d : g.evidenceDetails) {
            d.need = false;
            out.append(std::move(d));
        }
    }
    return out;
}

void CaseMaterialModel::setDocuments(QList<CaseDocTemplateDetail> documents) {
    _documents = std::move(documents);
    // Set for an empty list too, so the next getCaseTemplateInfo is a quiet reload without the
    // busy state.
    _loaded = true;
    if (_documents.isEmpty())
        setEmpty();
    else
        setIdle();
}

QCoro::Task<bool> CaseMaterialModel::getCaseTemplateInfo() {
    QPointer<CaseMaterialModel> self(this);
    const auto generation = ++_generation;
    // Read before the wait and kept for the failure branch. A failed first load leaves `_loaded`
    // false, so a retry shows busy again.
    const bool first = !_loaded;
    if (first)
        setBusy();
    QList<CaseDocTemplateInfo> groups;
    std::exception_ptr failure;
    try {
        groups = co_await caseService().getCaseDocTemplateList(_assetPkgId, _caseId, _projectEvidenceId);
    } catch (...) {
        failure = std::current_exception();
    }
    // False here means that this call did not replace the list; a newer call may still do so.
    if (!self || isDisposed() || generation != _generation)
        co_return false;
    if (failure) {
        // A quiet reload keeps what is shown; the first load shows the error with its retry.
        if (first)
            setError(failure);
        co_return false;
    }
    setDocuments(flatten(groups));
    co_return true;
}

bool CaseMaterialModel::isSelectedAll() const {
    // all_of is true for an empty range, which would show an empty list as fully ticked.
    if (_documents.isEmpty())
        return false;
    return std::all_of(_documents.begin(), _documents.end(), [](const auto &d) { return d.need; });
}

void CaseMaterialModel::setAllSelected(bool selected) {
    if (_documents.isEmpty())
        return;
    for (auto &d : _documents)
        d.need = selected;
    notifyListeners();
}

void CaseMaterialModel::setSelected(const QString &id, bool selected) {
    for (auto &d : _documents) {
        // Only the first match changes; an unknown id changes nothing and notifies nobody.
        if (d.id == id) {
            d.need = selected;
            notifyListeners();
            return;
        }
    }
}

bool CaseMaterialModel::reorder(const QString &draggedId, const QString &targetId) {
    qsizetype from = -1, to = -1;
    for (qsizetype i = 0; i < _documents.size(); ++i) {
        if (_documents[i].id == draggedId)
            from = i;
        if (_documents[i].id == targetId)
            to = i;
    }
    if (from < 0 || to < 0)
        return false;
    // The dragged document takes the target's index. From A, B, C, D, dragging A onto C gives B,
    // C, A, D (after the target), while dragging D onto B gives A, D, B, C (before it). Dropping a
    // document on itself moves nothing but still counts as success.
    if (from != to)
        _documents.move(from, to);
    return true;
}

QList<CaseDocTemplateDetail> CaseMaterialModel::selectedDocuments() const {
    QList<CaseDocTemplateDetail> out;
    for (const auto &d : _documents)
        if (d.need)
            out.append(d);
    return out;
}

std::optional<QString> CaseMaterialModel::printBlocker() const {
    // Tested first, since an empty list has no selection either and would otherwise get the second
    // message.
    if (_documents.isEmpty())
        return QStringLiteral("暂无组卷材料");
    if (selectedDocuments().isEmpty())
        return QStringLiteral("请勾选组卷材料");
    return std::nullopt;
}

namespace {
// Takes the document by value because the coroutine runs on after the caller's loop has moved past
// it. Both the file id and the suffix must be present; fetchParts filters for that.
QCoro::Task<CaseFilePart> fetchPart(CaseDocTemplateDetail d) {
    CaseFilePart part{*d.fileSuffix, {}};
    // A template prints as stored, not filled in for the case.
    std::optional<QByteArray> bytes;
    // Only "doc" and "docx" take the conversion. The part keeps its Word suffix although its bytes
    // are now PDF, which fits because CaseFilePdf sends both suffixes to its PDF route.
    if (CaseFilePdf::kindFor(part.suffix) == CaseFilePdf::Kind::document &&
        FileUtil::normalizedSuffix(part.suffix) != u"pdf")
        bytes = co_await fileService().word2PdfPreview(d.fileId);
    else
        bytes = co_await fileService().previewFile(d.fileId);
    // Missing bytes become an empty part, for which CaseFilePdf adds no page.
    part.bytes = bytes.value_or(QByteArray());
    co_return part;
}
} // namespace

QCoro::Task<QList<CaseFilePart>> CaseMaterialModel::fetchParts(QList<CaseDocTemplateDetail> documents) {
    // Every fetch starts at once (a task runs until its first wait); the parts are then collected in
    // the documents' order.
    std::vector<QCoro::Task<CaseFilePart>> running;
    for (const auto &d : documents) {
        // Skipped documents leave no gap: three documents of which the second has no file id give
        // two parts, so indexes do not match the input.
        if (!d.fileId || !d.fileSuffix || d.fileId->isEmpty() || d.fileSuffix->isEmpty())
            continue;
        running.push_back(fetchPart(d));
    }
    QList<CaseFilePart> parts;
    std::exception_ptr failure;
    for (auto &task : running) {
        // Every task is awaited, also after a failure, so none is left running on its own.
        try {
            parts.append(co_await task);
        } catch (...) {
            // Keeps the first failure in document order, which need not be the first in time. The
            // parts that did arrive are dropped when it is rethrown.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return parts;
}
