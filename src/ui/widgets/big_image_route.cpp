#include "ui/widgets/big_image_route.h"

#include "ui/widgets/page_stack.h"
#include "ui/widgets/route_registry.h"

#include <QVariantMap>

void startBigImagePage(QWidget *context, const QStringList &urls, int initialPage,
                       const std::optional<QStringList> &fileSuffixes) {
    PageStack *stack = PageStack::of(context);
    if (!stack)
        return;
    QVariantMap args{{QStringLiteral("urls"), urls}, {QStringLiteral("initialPage"), initialPage}};
    args.insert(QStringLiteral("fileSuffixes"), fileSuffixes ? QVariant(*fileSuffixes) : QVariant());
    routes::push(stack, kBigImagePreviewRoute, args);
}

void startBigImagePreview(QWidget *context, const std::optional<QString> &url) {
    if (!url)
        return;
    startBigImagePage(context, {*url}, 0);
}
