#pragma once
// The pictures bundled with the interface. Each .qrc under src/res is compiled into its own object
// of a static archive; a static link takes such an object only when code names it, so every
// collection is named here, once, and the application initialises them all at start. A collection
// left out would be missing from the shipped client while a shared-library build still showed it.

// Registers every bundled collection; later calls do nothing.
void initUiResources();
