/* The Open dialog's template and its controls, numbered as the platform numbers them. */
#define IDD_OPEN_FILE 1536
#define IDC_FILE_NAME 1152  /* edt1 */
#define IDC_FILES 1120      /* lst1 */
#define IDC_FOLDERS 1121    /* lst2 */
#define IDC_FILE_TYPES 1136 /* cmb1 */
#define IDC_DRIVES 1137     /* cmb2 */
#define IDC_FOLDER 1088     /* stc1: the current folder */
