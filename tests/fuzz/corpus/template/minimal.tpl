*** ZOL Template File ***
@#^styles:
@#^end_styles
@#^iqueries:
@#^end_iqueries
@#^list:
9
1
20
10
10
10
@#^end_list
@#^headerfooters:
@#^font:
Arial
10
0
false
false
false
false
@#^end_font
@#^str:

@#^end_str
0
0
0
0
0
0
16777215
0
@#^str:


  Подвал  


@#^end_str
0
0
0
0
0
0
16777215
0
@#^end_headerfooter
@#^components:
@#^label:
1
0/3
@#^font:
Arial
10
0
false
false
false
false
@#^end_font
0.1
0
20
2
0
0
0
0
16777215
0
0
false
@#^str:


Текст
вторая


@#^end_str
@#^end_label
@#^label:
2
1/0
@#^font:
Arial
10
0
false
false
false
false
@#^end_font
0.1
0
20
2
0
0
0
0
16777215
0
0
false
@#^str:

@#^end_str
@#^end_label
@#^end_components
