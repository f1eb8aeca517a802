#pragma once
// The routes of the common pages (the picture and document viewer). The viewer's name is the common
// controls' own (ui/widgets/big_image_route.h), since they open it.
namespace commonroutes {
void registerRoutes();
}
