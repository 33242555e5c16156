#pragma once
// Resource ids of the chart's drawing tools and dialogs (chartTools.rc). The icons are drawn at
// build time by art/draw_tools_art.py.

// Arrow marks of the drawing tools 6 (up) and 7 (down), 16 x 16, plain and selected.
#define IDI_DRAW_MARK_UP            6005
#define IDI_DRAW_MARK_DOWN          6006
#define IDI_DRAW_MARK_UP_SELECTED   6171
#define IDI_DRAW_MARK_DOWN_SELECTED 6172

// "添加文字": the text of a text figure.
#define IDD_SET_TEXT                6009
#define IDC_SET_TEXT_EDIT           6002

// "指标参数设置": up to five integer parameters of an indicator.
#define IDD_PARAM_DLG_5             6130
#define IDC_PARAM_CONFIRM           6027
#define IDC_PARAM_P1                6029
#define IDC_PARAM_P2                6030
#define IDC_PARAM_P3                6031
#define IDC_PARAM_P4                6032
#define IDC_PARAM_P5                6033
