#include "kits/kit_table.h"

const StudioKit& kitRow(int) {
  static const StudioKit placeholder{"Kit"};
  return placeholder;
}
