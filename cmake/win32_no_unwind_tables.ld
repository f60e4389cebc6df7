/* Added to the linker's default script (-T with INSERT) for the win32 programs: the unwind
   tables of the C libraries are dropped. The programs throw no exceptions and link no unwinder,
   and without the C run time's start-up objects (program_start.cpp) nothing hands the tables to
   one, so nothing reads them. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) }
}
INSERT BEFORE .text;
