#include "ui/widgets/ui_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function at global scope, so the calls stand outside any namespace.
static void initEveryCollection() {
    Q_INIT_RESOURCE(res);
    Q_INIT_RESOURCE(address_list);
    Q_INIT_RESOURCE(case_index);
    Q_INIT_RESOURCE(contact);
    Q_INIT_RESOURCE(files);
    Q_INIT_RESOURCE(finance);
    Q_INIT_RESOURCE(home);
    Q_INIT_RESOURCE(mediate);
    Q_INIT_RESOURCE(message);
    Q_INIT_RESOURCE(organ);
    Q_INIT_RESOURCE(personal);
    Q_INIT_RESOURCE(review);
    Q_INIT_RESOURCE(signin);
}

void initUiResources() {
    static const bool done = (initEveryCollection(), true);
    Q_UNUSED(done);
}
