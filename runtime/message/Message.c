/* rvt-message: the window a disc shows when the system is too old for its
 * runtime, saying which system it needs, in the viewer's language.
 *
 * It must run where the runtime cannot, so it is linked statically, the C
 * library and the X client library (xcb) included, and needs no font: the
 * message is a picture drawn at build time. It shows on any X display
 * (Xwayland too); without one it exits 1, and autorun.sh tries the host's
 * own tools. Exit status 0 once the window was shown and closed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>

/* One entry of the generated kMessages table: a language's message as text, the size of its
   picture, the button's rectangle in that picture's pixel coordinates, and the picture itself,
   run-length coded. */
struct Message {
    const char* language;
    const char* text; /* UTF-8 */
    int width, height;
    struct {
        int x, y, w, h;
    } button;
    /* Each pair expands into count copies of grey, filling the picture left to right, then top to
       bottom; Grey turns it back into width*height bytes. */
    const unsigned char* runs; /* (count, grey) pairs, row after row */
    size_t runsSize;
};

#include "MessageData.h"

/* Used for both window title properties and as the class half of WM_CLASS. */
#define TITLE "RVTLauncher"

/* The viewer's language, as gettext would choose it. */
static const struct Message* Chosen(void) {
    /* LANGUAGE is a colon-separated priority list; of the locale variables, the first non-empty
       one of LC_ALL, LC_MESSAGES and LANG wins. */
    const char* language = getenv("LANGUAGE");
    const char* locale = getenv("LC_ALL");
    if (!locale || !*locale) locale = getenv("LC_MESSAGES");
    if (!locale || !*locale) locale = getenv("LANG");
    /* LANGUAGE counts only where a locale other than C is set. */
    const char* tried[2] = {locale && *locale && strcmp(locale, "C") && strcmp(locale, "POSIX") ? language : NULL,
                            locale};
    /* Each entry of LANGUAGE is tried first, then the locale, comparing only the first two
       letters, so "de_AT.UTF-8" matches "de"; with LANGUAGE="fr:de" and LANG=en_US, "fr" finds
       nothing and "de" is taken. */
    for (int i = 0; i < 2; ++i)
        for (const char* at = tried[i]; at && *at;) {
            const size_t n = strcspn(at, ":");
            for (size_t m = 0; m < sizeof kMessages / sizeof *kMessages; ++m)
                if (n >= 2 && strncmp(at, kMessages[m].language, 2) == 0) return &kMessages[m];
            /* Steps past the entry and its colon; after the last entry at[n] is the terminator,
               which ends the loop. */
            at += n + (at[n] == ':');
        }
    /* With no match, the first table entry is the default. */
    return &kMessages[0];
}

/* Returns a malloc'd width*height buffer that the caller frees; decoding stops at whichever ends
   first, the runs or the picture. */
static unsigned char* Grey(const struct Message* m) {
    unsigned char* grey = malloc((size_t)m->width * (size_t)m->height);
    if (!grey) return NULL;
    size_t at = 0;
    const size_t total = (size_t)m->width * (size_t)m->height;
    for (size_t i = 0; i + 1 < m->runsSize && at < total; i += 2)
        for (unsigned n = m->runs[i]; n > 0 && at < total; --n) grey[at++] = m->runs[i + 1];
    return grey;
}

/* Maps a grey level 0..255 onto the contiguous bits of one colour mask, rounded: mask 0xF800 gives
   shift 11 and max 31, and grey 128 becomes (128*31+127)/255 = 16, so 16<<11. */
static unsigned Scale(unsigned grey, unsigned mask) {
    /* With a zero mask the shift loop below would never end. */
    if (!mask) return 0;
    unsigned shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned max = mask >> shift;
    return ((grey * max + 127) / 255) << shift;
}

/* Waits for the server's reply; XCB_NONE when the request failed. */
static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t atom = r ? r->atom : XCB_NONE;
    free(r);
    return atom;
}

/* The picture as the window's background, so the server itself paints it. */
static xcb_pixmap_t Background(xcb_connection_t* c, xcb_screen_t* s, const struct Message* m) {
    unsigned char* grey = Grey(m);
    if (!grey) return XCB_NONE;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_visualtype_t* visual = NULL;
    /* The root visual's description gives its class and colour masks. */
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s); d.rem && !visual; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == s->root_visual) {
                visual = v.data;
                break;
            }
    /* The pixmap format of the root depth gives the bits per pixel and the row padding that a
       Z-format image must use. */
    int bpp = 0, pad = 32;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == s->root_depth) {
            bpp = f.data->bits_per_pixel;
            pad = f.data->scanline_pad;
        }
    /* Only 16- and 32-bit true-colour pixels are packed by hand; every other screen takes the
       one-bit path. */
    const int trueColour = visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && (bpp == 16 || bpp == 32);

    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, s->root, (uint16_t)m->width, (uint16_t)m->height);
    xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t colours[] = {s->black_pixel, s->white_pixel};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
    /* Bands of rows, each request well inside the smallest request limit. */
    const int rowsPerBand = 16;
    if (trueColour) {
        /* Row length in bytes, padded to scanline_pad bits: width 440 at 32 bpp with pad 32 gives
           14080 bits, so 1760 bytes. */
        const int stride = ((m->width * bpp + pad - 1) / pad) * pad / 8;
        unsigned char* band = calloc((size_t)stride, rowsPerBand);
        for (int y0 = 0; band && y0 < m->height; y0 += rowsPerBand) {
            /* The last band may hold fewer rows. */
            const int rows = m->height - y0 < rowsPerBand ? m->height - y0 : rowsPerBand;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < m->width; ++x) {
                    const unsigned g = grey[(size_t)(y0 + y) * (size_t)m->width + (size_t)x];
                    /* The same grey on all three channels gives a grey pixel. */
                    const unsigned pixel =
                        Scale(g, visual->red_mask) | Scale(g, visual->green_mask) | Scale(g, visual->blue_mask);
                    unsigned char* at = band + (size_t)y * (size_t)stride + (size_t)x * (size_t)(bpp / 8);
                    for (int b = 0; b < bpp / 8; ++b) {
                        /* Bytes go in the server's image byte order: least significant first puts
                           bits 8b..8b+7 in byte b. */
                        const int shift = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST ? 8 * b : 8 * (bpp / 8 - 1 - b);
                        at[b] = (unsigned char)(pixel >> shift);
                    }
                }
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, (uint16_t)m->width, (uint16_t)rows, 0,
                          (int16_t)y0, 0, s->root_depth, (uint32_t)(stride * rows), band);
        }
        free(band);
    } else {
        /* Any other screen: black on white, one bit a pixel. */
        const int unit = setup->bitmap_format_scanline_unit;
        /* Rows of the one-bit image are padded to the server's bitmap scanline pad. */
        const int stride = ((m->width + setup->bitmap_format_scanline_pad - 1) / setup->bitmap_format_scanline_pad) *
                           setup->bitmap_format_scanline_pad / 8;
        unsigned char* band = calloc((size_t)stride, rowsPerBand);
        const int lsb = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
        (void)unit;
        for (int y0 = 0; band && y0 < m->height; y0 += rowsPerBand) {
            const int rows = m->height - y0 < rowsPerBand ? m->height - y0 : rowsPerBand;
            /* Bits are ORed into the reused band, so it must be cleared for each band. */
            memset(band, 0, (size_t)stride * rowsPerBand);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < m->width; ++x)
                    if (grey[(size_t)(y0 + y) * (size_t)m->width + (size_t)x] < 128)
                        band[(size_t)y * (size_t)stride + (size_t)x / 8] |=
                            (unsigned char)(lsb ? 1u << (x % 8) : 0x80u >> (x % 8));
            /* In an XY bitmap, set bits take the GC's foreground (black) and clear bits its
               background (white); pixels darker than 128 become set bits. */
            xcb_put_image(c, XCB_IMAGE_FORMAT_XY_BITMAP, pixmap, gc, (uint16_t)m->width, (uint16_t)rows, 0,
                          (int16_t)y0, 0, 1, (uint32_t)(stride * rows), band);
        }
        free(band);
    }
    /* The GC was needed only to put the images; the pixmap is returned to become the window's
       background. */
    xcb_free_gc(c, gc);
    free(grey);
    return pixmap;
}

int main(int argc, char** argv) {
    const struct Message* m = Chosen();
    /* --print writes the chosen text to stdout without touching X; the exit status tells whether
       the output could be written. */
    if (argc > 1 && strcmp(argv[1], "--print") == 0) {
        printf("%s\n", m->text);
        return fflush(stdout) == 0 ? 0 : 1;
    }
    int screenNumber = 0;
    /* NULL takes the display from DISPLAY, and screenNumber receives the screen it names. */
    xcb_connection_t* c = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "rvt-message: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    xcb_screen_t* s = it.data;

    const xcb_pixmap_t background = Background(c, s, m);
    const xcb_window_t w = xcb_generate_id(c);
    /* Centred on the screen; a picture larger than the screen gets a negative offset. */
    const int16_t x = (int16_t)((s->width_in_pixels - m->width) / 2);
    const int16_t y = (int16_t)((s->height_in_pixels - m->height) / 2);
    /* Values follow the order of the mask bits, back pixmap before event mask; only button release
       is asked for, so a click counts where it is let go. */
    const uint32_t values[] = {background, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, x, y, (uint16_t)m->width, (uint16_t)m->height, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    /* The same title as a plain STRING and as UTF-8 _NET_WM_NAME, for window managers that read
       either. */
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(TITLE), TITLE);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), utf8, 8, strlen(TITLE), TITLE);
    const uint32_t pid = (uint32_t)getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    /* WM_CLASS holds instance and class, each NUL-terminated; sizeof counts the final NUL. */
    static const char wmClass[] = "rvt-message\0RVTLauncher";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const xcb_atom_t dialog = Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dialog);
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    /* Listing WM_DELETE_WINDOW makes the window manager send a client message on close instead of
       cutting the connection. */
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    /* WM_NORMAL_HINTS: placed where asked (centred), one fixed size. */
    uint32_t hints[18] = {0};
    hints[0] = 1u | 4u | 16u | 32u; /* USPosition, PPosition, PMinSize, PMaxSize */
    hints[1] = (uint32_t)x;
    hints[2] = (uint32_t)y;
    /* ICCCM size hints: minimum and maximum both equal the picture's size, so the window cannot be
       resized. */
    hints[5] = hints[7] = (uint32_t)m->width;
    hints[6] = hints[8] = (uint32_t)m->height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(c, w);
    xcb_flush(c);
    /* The text also goes to stderr for anyone reading the output. */
    fprintf(stderr, "%s\n", m->text);

    /* Closed with the button, Return, Escape or Space, or by the window manager. */
    xcb_generic_event_t* e;
    int done = 0;
    /* xcb_wait_for_event returns NULL once the connection is lost, which ends the loop with exit
       status 0. */
    while (!done && (e = xcb_wait_for_event(c))) {
        /* Masking clears the flag marking events sent by another client, as the window manager's
           close message is. */
        switch (e->response_type & 0x7f) {
        case XCB_BUTTON_RELEASE: {
            const xcb_button_release_event_t* b = (const xcb_button_release_event_t*)e;
            /* Event coordinates are window-relative, and the window is exactly the picture, so
               they compare directly with the button's rectangle. */
            done = b->event_x >= m->button.x && b->event_x < m->button.x + m->button.w && b->event_y >= m->button.y &&
                   b->event_y < m->button.y + m->button.h;
            break;
        }
        case XCB_KEY_PRESS: {
            /* Return, Escape and Space on every keyboard map X servers use. */
            const uint8_t key = ((const xcb_key_press_event_t*)e)->detail;
            done = key == 36 || key == 9 || key == 65 || key == 104;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const xcb_client_message_event_t* cm = (const xcb_client_message_event_t*)e;
            /* Only a WM_PROTOCOLS message carrying WM_DELETE_WINDOW closes the window. */
            done = cm->type == protocols && cm->data.data32[0] == deleteWindow;
            break;
        }
        default: break;
        }
        /* Each event is malloc'd by xcb and freed here. */
        free(e);
    }
    xcb_disconnect(c);
    return 0;
}
