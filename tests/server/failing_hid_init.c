/* Preloaded in front of hidapi: a HID layer that cannot be initialised. */
int hid_init(void) { return -1; }
