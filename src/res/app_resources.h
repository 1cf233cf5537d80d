// The application's own resources: pictures, bitmap, icon and dialog
// templates, embedded in the executable at build time.
#pragma once

// Registers every resource of res/resource.h under the executable's module
// (AfxGetInstanceHandle): the "PNG" pictures, the confirmation's bitmap (the
// BMP file's bytes), the group icon (a PNG's bytes) and the three dialogs
// (DialogTemplate records). Calling it again registers the same data.
void RegisterApplicationResources();
