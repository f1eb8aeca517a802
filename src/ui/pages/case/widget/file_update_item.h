#pragma once
// The attachment list of a report form: its title (a red "* " before it when the list is required)
// above the tiles of the files, each uploaded the moment it is picked. With onOcr every picked file
// is also sent to text recognition, and onOcr gets the result once the upload has finished.
#include "model/entity/file_upload_info.h"

#include <QString>
#include <functional>

class FileBulkUploadWidget;
class FileBulkUploadWidgetController;
class QWidget;

FileBulkUploadWidget *buildFileUpdateItem(const QString &title, FileBulkUploadWidgetController *controller,
                                          bool mustInput = true, std::function<void(const DocOcrInfo &)> onOcr = {},
                                          QWidget *parent = nullptr);
