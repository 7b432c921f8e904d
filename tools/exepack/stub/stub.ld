/* The stub as one block: the parameters first, the entry right after them, then the
   rest of its code and constants. Everything is addressed relative to the code, so the
   block runs wherever the packer puts it (the build links it at two addresses and
   checks the bytes agree). */
SECTIONS
{
  .stub @STUB_ADDRESS@ : {
    *(.stubparams)
    *(.stubentry)
    *(.text .text.* .text$*)
    *(.rdata .rdata.* .rdata$*)
    *(.data .data.* .data$*)
    *(.bss .bss.* COMMON)
  }
  /DISCARD/ : { *(.pdata*) *(.xdata*) *(.comment*) *(.eh_frame*) *(.drectve*) *(.debug*) }
}
