# What the launcher's disc runtime carries, and why. This is the one list:
# the build's deployment, the start program's fallback loading and the layout
# test all take it from here.
#
# The rule: bundle everything that is not part of every X11 desktop's base,
# so the launcher starts on a machine without Qt. What every desktop has is
# never bundled: a second copy of it in the process would fight the host's.
#
# 28 MB in all, where it was 80 MB. What went, and why:
# - ICU's data, 31 MB: the launcher asks it for nothing (see below); a
#   12 kB library of the same name is left, which Qt's ICU libraries need.
# - 23 MB by packing: the libraries every start loads are compressed in
#   the start pack (34 MB as 10.5 MB, see below).
# - libbsd and libmd: never loaded from the disc, the host's come with the
#   X client core first.
# - zstd moved to the fallback set: the host's is used where there is one.
# What came: Qt's Wayland platform with its client library and title bars
# (2.2 MB), and the message program for too old systems (1 MB).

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
  # What the X client core needs itself (libXdmcp): the host's copies are in
  # the process before ours could be, so ours were never loaded.
  "^libbsd\\.so" "^libmd\\.so"
  # Font configuration: the host's configuration files and caches belong to
  # the host's fontconfig and FreeType, and so do their own libraries.
  "^libfontconfig\\.so" "^libfreetype\\.so" "^libexpat\\.so" "^libz\\.so" "^libpng16\\.so"
  "^libbrotli(dec|common)\\.so" "^libbz2\\.so"
  # The Wayland client libraries: every Wayland desktop has them (its
  # toolkits and GL drivers use them), and they are loaded only there.
  "^libwayland-(client|cursor|egl)\\.so"
)

# The fallback set: libraries nearly every desktop has, used from the disc
# only when the host lacks them (the start program probes the host first).
# Each entry is one group: the first name is probed, and when the host lacks
# it the whole group comes from the disc, so a group never mixes versions.
set(RVT_DISC_FALLBACK_GROUPS
  # zstd: the start program unpacks the start pack with it, before anything
  # else is loaded (its own copy of the decoder would double the size of
  # the first file every start reads); Qt uses it too.
  "libzstd.so.1"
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

# Qt plugins, from Qt's plugin folder: "WHEN FOLDER FILE". The launcher
# loads them itself by their paths, so a disc folder of any name works, and
# no plugin folder is ever searched (the host's plugins are built for
# another Qt). WHEN: "always"; "xcb" or "wayland", for the platform chosen.
# The X11 platform with compose-key input and icon pictures (thumbnails and
# covers may be .ico files; bmp is built into Qt). Wayland, natively when
# there is no X display: its platform, the xdg-shell protocol every desktop
# compositor speaks, and the title bar Qt draws where the compositor draws
# none (Qt draws it only with a buffer integration, the EGL one, which the
# windows themselves do not use).
set(RVT_DISC_QT_PLUGINS
  "always platforminputcontexts libcomposeplatforminputcontextplugin.so"
  "always imageformats libqico.so"
  "xcb platforms libqxcb.so"
  "wayland platforms libqwayland-generic.so"
  "wayland wayland-shell-integration libxdg-shell.so"
  "wayland wayland-graphics-integration-client libqt-plugin-wayland-egl.so"
  "wayland wayland-decoration-client libbradient.so"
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

# ICU: Qt's core library needs ICU's libraries, and ICU's data library
# (31 MB) with them. What the launcher asks of that data was traced: ICU's
# data library swapped for an empty one and the items offered as files
# (ICU_DATA), then every window opened, in English and German, under
# strace: no item was ever looked for (the descriptor's text has its own
# decoder, and nothing uses ICU's collation, converters or time zones). So
# the disc's ICU data library holds these items only, made with Debian's
# icupkg and genccode from the installed one. A start test checks, the
# same way, that the launcher still asks for nothing else.
set(RVT_DISC_ICU_ITEMS "")

# The libraries every start loads are packed into .rvt/start.pack, each
# compressed with zstd: 34 MB of libraries are 10.5 MB on the disc, read in
# one sweep, where loading them from plain files read 14 MB in thousands of
# pieces (the loader touches 40 % of each, spread over the whole file). The
# start program unpacks them into memory and loads them from there; loaded
# first, they also answer for their names, whatever the host's
# LD_LIBRARY_PATH holds. The price is paid at every start, also a warm one:
# unpacking takes about 80 ms of CPU on a 2 GHz core, and the unpacked
# copies are the process's own memory rather than shared page cache.
# Libraries only some starts need stay plain files: the fallback set, and
# what the Wayland platform needs.
set(RVT_DISC_PACK_LEVEL 19)

# The oldest systems the runtime starts on, named in the message a viewer
# gets on an older one (Debian's, Ubuntu's and Fedora's first releases with
# that C library and GCC 12's C++ library). The build stops when the
# runtime needs more than this names.
set(RVT_DISC_GLIBC_FLOOR "2.35")
set(RVT_DISC_GLIBCXX_FLOOR "3.4.30")
set(RVT_DISC_SYSTEM_EXAMPLES "Debian 12, Ubuntu 22.04, Fedora 36")
