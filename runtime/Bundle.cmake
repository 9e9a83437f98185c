# What the launcher's disc runtime carries, and why. This is the one list:
# the build's deployment, the start program's fallback loading and the layout
# test all take it from here.
#
# The rule: bundle everything that is not part of every X11 desktop's base,
# so the launcher starts on a machine without Qt. What every desktop has is
# never bundled: a second copy of it in the process would fight the host's.

# Never bundled (matched against the names libraries ask for):
set(RVT_DISC_BASE_LIBS
  # The C library and its loader: they must match the running system, and the
  # disc is started through the host's loader when it has no execute bits.
  "^ld-linux.*\\.so" "^libc\\.so" "^libm\\.so" "^libdl\\.so" "^libpthread\\.so" "^librt\\.so"
  "^libresolv\\.so" "^libutil\\.so" "^libmvec\\.so" "^libanl\\.so"
  # The C++ runtime: GL drivers and input methods of the host load into the
  # same process and need the host's (newest) copy.
  "^libstdc\\+\\+\\.so" "^libgcc_s\\.so"
  # The X client core: it speaks to the user's X server and the host's GL
  # drivers share its connection.
  "^libX11\\.so" "^libX11-xcb\\.so" "^libxcb\\.so" "^libXau\\.so" "^libXdmcp\\.so"
  # Font configuration: the host's configuration files and caches belong to
  # the host's fontconfig and FreeType, and so do their own libraries.
  "^libfontconfig\\.so" "^libfreetype\\.so" "^libexpat\\.so" "^libz\\.so" "^libpng16\\.so"
  "^libbrotli(dec|common)\\.so" "^libbz2\\.so"
)

# The fallback set: libraries nearly every desktop has, used from the disc
# only when the host lacks them (the start program probes the host first).
# Each entry is one group: the first name is probed, and when the host lacks
# it the whole group comes from the disc, so a group never mixes versions.
set(RVT_DISC_FALLBACK_GROUPS
  # GLib: the host's copy knows the host's GIO modules and settings, which the
  # desktop's default applications are found with.
  "libglib-2.0.so.0 libgobject-2.0.so.0 libgmodule-2.0.so.0 libgio-2.0.so.0"
  # HarfBuzz: on many systems FreeType itself links the host's copy; two copies
  # in one process would clash.
  "libharfbuzz.so.0"
  # D-Bus: must speak to the host's bus with the host's configuration.
  "libdbus-1.so.3"
  # The GL dispatch libraries: they load the host's GL drivers, which belong to
  # the host's dispatch. Probed one by one: desktops install them separately.
  "libGLX.so.0"
  "libEGL.so.1"
  "libOpenGL.so.0"
)

# Qt plugins, as imported by their Qt packages (Debian's Qt6Gui does not
# import them itself): the X11 platform, compose-key input and icon pictures
# (thumbnails and covers may be .ico files; bmp is built into Qt).
set(RVT_DISC_QT_PLUGINS
  "Qt6QXcbIntegrationPlugin Qt6::QXcbIntegrationPlugin platforms"
  "Qt6QComposePlatformInputContextPlugin Qt6::QComposePlatformInputContextPlugin platforminputcontexts"
  "Qt6QICOPlugin Qt6::QICOPlugin imageformats"
)

# Fonts the launcher's windows use, from Debian's font packages, each with
# its package's licence: the title in Comic Neue (regular, bold, bold
# italic), the rest in DejaVu Sans or Liberation Sans (regular, bold).
set(RVT_DISC_FONTS
  "fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"
  "fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
  "fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-BoldItalic.otf"
  "fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "fonts-liberation /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
  "fonts-liberation /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
)

# Read in part at every start, so never read ahead whole: ICU (its data is
# 30 MB, and of its two libraries a start touches only the parts the loader
# relocates, about 40 %). Everything else the launcher loads at start is read
# ahead whole, in the order the disc image lays it out.
set(RVT_DISC_READ_IN_PART "^lib/libicu")
