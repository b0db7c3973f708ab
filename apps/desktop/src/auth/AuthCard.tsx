// The card the signed-out screens and the onboarding share: a form centred in the
// window with the brand, an optional title and subtitle, then the fields.
import type { FormEvent, ReactNode, RefObject } from "react";
import "./auth.css";

export function AuthCard({
  title,
  subtitle,
  wide,
  onSubmit,
  formRef,
  children,
}: {
  title?: ReactNode;
  subtitle?: ReactNode;
  wide?: boolean;
  onSubmit: () => void;
  /** The form element, for focusing its first refused field. */
  formRef?: RefObject<HTMLFormElement | null>;
  children: ReactNode;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <div className="auth-page">
      <form ref={formRef} noValidate className={wide ? "auth-card auth-card-wide" : "auth-card"} onSubmit={submit}>
        <div className="auth-brand">Tamrel</div>
        {title && <h1 className="auth-title">{title}</h1>}
        {subtitle && <p className="auth-subtitle">{subtitle}</p>}
        {children}
      </form>
    </div>
  );
}
