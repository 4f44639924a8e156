/* The pointer of a Wayland compositor, moved and clicked through a virtual pointer of its own
 * as a test asks on its standard input, one action a line:
 *   at X Y W H    to (X, Y) of a layout W x H pixels large
 *   by DX DY      that far from where the pointer is
 *   press B / release B / click B   button B: left, right or middle
 *   wheel N       N notches of a mouse's wheel, towards the user when positive
 * It answers "ok" once the compositor has taken the action. The device lives as long as the
 * process: a seat whose only pointer comes and goes tells its clients so each time, and
 * events sent before a client has taken the pointer again never reach it. */
#include "virtual-pointer-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct wl_seat *seat;

static void Global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version) {
    (void)data, (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void GlobalRemove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static uint32_t NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

/* Linux input's button codes. */
static int ButtonCode(const char *name) {
    if (strcmp(name, "left") == 0)
        return 0x110;
    if (strcmp(name, "right") == 0)
        return 0x111;
    if (strcmp(name, "middle") == 0)
        return 0x112;
    return -1;
}

int main(void) {
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 2;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 2;
    }
    struct zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char verb[16] = {0}, button[16] = {0};
        long v[4];
        int code;
        if (sscanf(line, "at %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]) == 4 && v[0] >= 0 &&
            v[1] >= 0 && v[2] > 0 && v[3] > 0) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), (uint32_t)v[0],
                                                    (uint32_t)v[1], (uint32_t)v[2], (uint32_t)v[3]);
        } else if (sscanf(line, "by %ld %ld", &v[0], &v[1]) == 2) {
            zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_int((int)v[0]),
                                           wl_fixed_from_int((int)v[1]));
        } else if (sscanf(line, "wheel %ld", &v[0]) == 1 && v[0] != 0 && labs(v[0]) < 100) {
            /* As libinput tells a wheel: its source, then 15 of the axis a notch. */
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, NowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15 * (int)v[0]), (int32_t)v[0]);
        } else if (sscanf(line, "%15s %15s", verb, button) == 2 &&
                   (code = ButtonCode(button)) >= 0 &&
                   (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 ||
                    strcmp(verb, "click") == 0)) {
            if (strcmp(verb, "release") != 0) {
                zwlr_virtual_pointer_v1_button(pointer, NowMs(), (uint32_t)code,
                                               WL_POINTER_BUTTON_STATE_PRESSED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            if (strcmp(verb, "press") != 0)
                zwlr_virtual_pointer_v1_button(pointer, NowMs(), (uint32_t)code,
                                               WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            printf("cannot read the action: %s", line);
            fflush(stdout);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual_pointer: the compositor went away\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
