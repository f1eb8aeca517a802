#include "ui/pages/case/widget/file_update_item.h"

#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/titled_text_field.h"

FileBulkUploadWidget *buildFileUpdateItem(const QString &title, FileBulkUploadWidgetController *controller,
                                          bool mustInput, std::function<void(const DocOcrInfo &)> onOcr,
                                          QWidget *parent) {
    auto *heading = new StarText(title, mustInput);
    heading->setWordWrap(true);
    auto *list = new FileBulkUploadWidget(heading, controller, std::move(onOcr), parent);
    list->setAccessibleName(title);
    return list;
}
