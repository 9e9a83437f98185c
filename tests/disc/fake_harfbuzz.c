/* A HarfBuzz that offers none of HarfBuzz's functions: a host library too
 * old for the disc's Qt. */
int rvt_fake_harfbuzz(void) { return 0; }
