// The seam itself has no code beyond its headers; this unit keeps the library non-empty and checks
// that the headers stand on their own.
#include "ui/canvas.h"
#include "ui/desktop.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/menu.h"
#include "ui/radio_groups.h"
#include "ui/raster.h"
