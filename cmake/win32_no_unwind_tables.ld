/* Added to the linker's default script (-T with INSERT) for the win32 programs: the unwind
   tables of the C run time's start-up objects and libraries are dropped. The programs throw no
   exceptions and link no unwinder, so nothing reads them. crtbegin.o's and crtend.o's tables
   stay: crtbegin.o hands the list that starts with its own to a shared libgcc if one is loaded,
   and crtend.o's ends that list. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE(*crtbegin.o *crtend.o) *(.eh_frame) }
}
INSERT BEFORE .text;
