/* Pictures built into the label code: the one shown for a picture whose file cannot be read. Found
   through the resources/ include path of this folder's build. */
  .section .rodata.res_no_image_png, "a"
  .balign 16
  .global res_no_image_png_start
  .type res_no_image_png_start, @object
res_no_image_png_start:
  .incbin "no-image.png"
  .global res_no_image_png_end
res_no_image_png_end:
  .byte 0

  .section .note.GNU-stack, "", @progbits
