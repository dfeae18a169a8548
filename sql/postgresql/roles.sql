-- The rights of the people who share one server. Applied by the database's owner after
-- schema.sql, in the same schema, and again after the program upgraded the schema (new tables get
-- their grants here); applying it twice changes nothing.
--
--   platdoc_clerk       enters orders and edits them while they are drafts
--   platdoc_signer      signs orders (the head's and the chief accountant's signature)
--   platdoc_accountant  exports to the bank, imports statements and the BIK directory, keeps the
--                       own company and the directories
--
-- A person's login is one of these and nothing else:
--   CREATE ROLE ivanova LOGIN PASSWORD '...' IN ROLE platdoc_clerk;
-- The owner of the tables (and a superuser) is bound by none of the rules below.
--
-- The groups belong to the whole server and are shared by its databases. Making them needs the
-- CREATEROLE right; a group that exists already is kept.
DO $$
DECLARE
    group_name text;
BEGIN
    FOREACH group_name IN ARRAY ARRAY['platdoc_clerk', 'platdoc_signer', 'platdoc_accountant']
    LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = group_name) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', group_name);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;  -- another session made it meanwhile
            END;
        END IF;
    END LOOP;
END
$$;

-- Everyone reads everything; what each may write is granted below.
DO $$
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO platdoc_clerk, platdoc_signer, '
                   'platdoc_accountant', current_schema());
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO platdoc_clerk, platdoc_signer, '
                   'platdoc_accountant', current_schema());
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO platdoc_clerk, '
                   'platdoc_signer, platdoc_accountant', current_schema());
END
$$;

GRANT INSERT, UPDATE, DELETE ON Platechky TO platdoc_clerk;
-- A save adds its recipient to the known ones.
GRANT INSERT ON recipients TO platdoc_clerk;
-- The accountant writes only the bank's answer; the trigger below holds the rest of the order.
GRANT UPDATE ON Platechky TO platdoc_accountant;
GRANT INSERT ON order_signatures TO platdoc_signer;
GRANT INSERT, UPDATE, DELETE ON banks, storage, own_accounts TO platdoc_accountant;

-- What a member of the groups may do with an order. An order the bank has (any bank status:
-- sent, executed) is neither changed nor deleted; its bank status is the accountant's, all the
-- rest the clerk's. Errors carry SQLSTATE 42501 and say what is not allowed.
CREATE OR REPLACE FUNCTION platdoc_order_rules() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    content_changed boolean;
    status_changed  boolean;
BEGIN
    IF pg_catalog.pg_has_role(current_user,
                              (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID),
                              'MEMBER') THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF coalesce(NEW.Status_bank, '') <> '' OR NEW.Date_spisano IS NOT NULL OR
           NEW.Date_otpravleno IS NOT NULL THEN
            RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE =
                'Новое платежное поручение не может быть уже отправленным или исполненным';
        END IF;
        RETURN NEW;
    END IF;
    IF TG_OP = 'DELETE' THEN
        IF coalesce(OLD.Status_bank, '') <> '' THEN
            RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = format(
                'Платежное поручение № %s (%s) удалять нельзя', OLD.PlatNum, OLD.Status_bank);
        END IF;
        RETURN OLD;
    END IF;
    content_changed :=
        (to_jsonb(OLD) - 'status_bank' - 'date_spisano' - 'date_otpravleno') IS DISTINCT FROM
        (to_jsonb(NEW) - 'status_bank' - 'date_spisano' - 'date_otpravleno');
    status_changed := OLD.Status_bank IS DISTINCT FROM NEW.Status_bank OR
                      OLD.Date_spisano IS DISTINCT FROM NEW.Date_spisano OR
                      OLD.Date_otpravleno IS DISTINCT FROM NEW.Date_otpravleno;
    IF content_changed AND coalesce(OLD.Status_bank, '') <> '' THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = format(
            'Платежное поручение № %s (%s) изменять нельзя', OLD.PlatNum, OLD.Status_bank);
    END IF;
    IF content_changed AND NOT pg_catalog.pg_has_role(current_user, 'platdoc_clerk', 'MEMBER') THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE =
            'Изменять платежные поручения может только исполнитель (роль platdoc_clerk)';
    END IF;
    IF status_changed AND
       NOT pg_catalog.pg_has_role(current_user, 'platdoc_accountant', 'MEMBER') THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE =
            'Отмечать поручения отправленными и исполненными может только бухгалтер '
            '(роль platdoc_accountant)';
    END IF;
    RETURN NEW;
END
$$;

-- A signature is the signer's own, given now, on an order the bank does not have yet; the two
-- signatures of an order are two people's.
CREATE OR REPLACE FUNCTION platdoc_signature_rules() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF pg_catalog.pg_has_role(current_user,
                              (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID),
                              'MEMBER') THEN
        RETURN NEW;
    END IF;
    NEW.signed_by := session_user;
    NEW.signed_at := LOCALTIMESTAMP(0);
    IF EXISTS (SELECT 1 FROM Platechky WHERE id = NEW.order_id AND
                                             coalesce(Status_bank, '') <> '') THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE =
            'Отправленное в банк платежное поручение не подписывают';
    END IF;
    IF EXISTS (SELECT 1 FROM order_signatures WHERE order_id = NEW.order_id AND
                                                    signature <> NEW.signature AND
                                                    signed_by = NEW.signed_by) THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE =
            'Вторую подпись ставит другой человек: первую уже поставил ' || NEW.signed_by;
    END IF;
    RETURN NEW;
END
$$;

DO $$
BEGIN
    EXECUTE format('ALTER FUNCTION platdoc_order_rules() SET search_path = %I, pg_temp',
                   current_schema());
    EXECUTE format('ALTER FUNCTION platdoc_signature_rules() SET search_path = %I, pg_temp',
                   current_schema());
END
$$;

CREATE OR REPLACE TRIGGER platdoc_order_rules BEFORE INSERT OR UPDATE OR DELETE ON Platechky
    FOR EACH ROW EXECUTE FUNCTION platdoc_order_rules();
CREATE OR REPLACE TRIGGER platdoc_signature_rules BEFORE INSERT ON order_signatures
    FOR EACH ROW EXECUTE FUNCTION platdoc_signature_rules();
