/* The class probe: a hook library that the driver places into a saver's process to read the
 * saver window's class there. The platform does not hand a class's cursor, icon or brush to
 * another process, so the reading has to happen inside. */
#ifndef VELMORA_E2E_CLASS_PROBE_H
#define VELMORA_E2E_CLASS_PROBE_H

#define CLASS_PROBE_LIBRARY "e2e_class_probe.dll"
#define CLASS_PROBE_ENTRY "ClassProbeHook"
/* The driver's hidden window that receives the findings. */
#define CLASS_PROBE_SINK "VelmoraE2EClassProbeSink"

/* Posted by the driver to the saver window: the hook reads the class when it comes by. */
#define WM_CLASS_PROBE (WM_APP + 40)
/* Posted back to the sink: wParam the window looked at, lParam the findings below. */
#define WM_CLASS_PROBE_REPORT (WM_APP + 41)

#define PROBE_NO_CURSOR 0x1u    /* the class has no cursor of its own */
#define PROBE_HAS_ICON 0x2u     /* the class has an icon */
#define PROBE_ICON_IS_100 0x4u  /* ... and it is icon resource 100 of the program */
#define PROBE_ICON_32 0x8u      /* ... 32 x 32 pixels */
#define PROBE_BLACK_BRUSH 0x10u /* the background brush is the stock black brush */
#define PROBE_ANSWERED 0x100u   /* set in every report */

#endif
