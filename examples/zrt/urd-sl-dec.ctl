; decorative street lights: colours and components
REVISION = 2, 2024-02-15
START_COLOURS
Black,1,0
Green,2,5
START_DM
; name, colour code, display, label, cell part, type, level code, ZRT ID, spare
P1,1,Steel Pole,SP,P1,,12,500,0
P1,2,Steel Pole,SP,P1,,12,501,0
B2,1,Twin Arm,TA,B2,P2,12,600,0
BX,1,No Arm,NA,BX,,12,999999,0
L1,1,Lantern,LN,L1,,12,700,0
