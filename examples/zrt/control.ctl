; URD drafting features (long form)
REVISION = 1, 2024-01-10
{Street Lights
Steel Pole,P1BXL1,12,1,2,0,1,,500,900,,,Y,1,2.5,12,3,0,0,,Y
}
{Cables
Service Cable,,12,4,1,0,,,900,0,,,ISize,1,2.0,12,4,0,0,,,,Y,12,5,0,0
}
