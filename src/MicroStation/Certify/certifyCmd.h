/* The certify, sign and check commands. */
#pragma once

/* ---- called by the watermark key-ins (interim until the commands land) ---- */
/* Signs the active drawing with a digital-signature watermark. 0; QX_ERROR when the user
   cannot sign, cancels or placing fails. */
int certify_signDrawing();
